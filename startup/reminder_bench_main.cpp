// Reminder and agenda figures, each beside its peer or floor measured in the
// same run:
//   idle      two resident planners in pseudo-terminals, idle for MINUTES
//             (default 5): one with reminders on and an appointment three
//             hours ahead (its timer set), one with reminders off (the idle
//             host as it was before reminders). Wake-ups per minute (context
//             switches of every thread of the host) and resident memory at
//             the end. Goal: 0 wake-ups a minute, memory within 5 %.
//   box       a resident planner over an idle shell, an appointment imported
//             with calvdb two seconds ahead (lead 0): the time from its start
//             to the reminder box on the screen, 5 times. Goal: 30 ms.
//   agenda    `calvdb agenda` of one day on a dense year (40 appointments a
//             day, 100 things to do) against `calcurse -Q --days 1` on the
//             same data in calcurse's own files, 21 runs each in turn.
//             Goal: a ratio of 1.0 or less.
// Only built with -DCALVORA_BENCH=ON; run from the build tree. The figures to
// run may be named on the command line (default all); IDLE_MINUTES sets the
// idle time.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora {
namespace {

namespace fs = std::filesystem;
using e2e::PtySession;
using e2e::SessionOptions;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string IcsTime(time_t moment) {
  std::tm tm{};
  localtime_r(&moment, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
  return buf;
}

long StatusField(const std::string& path, const char* name) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name));
  }
  return -1;
}

// Context switches of every thread of `pid` (each is a wake-up).
long Switches(pid_t pid) {
  long n = 0;
  for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    const std::string status = t.path().string() + "/status";
    n += StatusField(status, "voluntary_ctxt_switches:") + StatusField(status, "nonvoluntary_ctxt_switches:");
  }
  return n;
}

long RssKb(pid_t pid) { return StatusField("/proc/" + std::to_string(pid) + "/status", "VmRSS:"); }

// A data directory, its configuration and a resident planner over /bin/sh.
struct Resident {
  TempDir data, conf, run, io;
  std::unique_ptr<PtySession> s;
  int imports = 0;

  bool Start(const std::string& planner, const std::string& settings) {
    fs::create_directories(conf.path() + "/calvora");
    std::ofstream(conf / "calvora/calvora.conf") << settings;
    ::chmod(run.path().c_str(), 0700);
    SessionOptions o;
    o.cwd = data.path();
    o.env = {"SHELL=/bin/sh", "PS1=$ ", "ENV", "CALVORA_TSR", "XDG_RUNTIME_DIR=" + run.path(),
             "XDG_CONFIG_HOME=" + conf.path(), "NO_COLOR=1"};
    s = std::make_unique<PtySession>();
    std::string error;
    if (!s->start(planner, {}, o, &error) || !s->waitForText("Go Resident") || !s->waitStable()) return false;
    s->press("Enter");
    return s->waitForText("$ ") && s->waitStable();
  }
  bool Import(const std::string& calvdb, time_t start, const std::string& topic) {
    const std::string file = io / (std::to_string(++imports) + ".ics");
    std::ofstream(file) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:" << imports
                        << "@bench\r\nDTSTART:" << IcsTime(start) << "\r\nDTEND:" << IcsTime(start + 3600)
                        << "\r\nSUMMARY:" << topic << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    return e2e::RunIn(data.path(), "'" + calvdb + "' import '" + file + "' >/dev/null").code == 0;
  }
  // The host's process: the planner is the session's own child.
  pid_t Pid() const { return s->pid(); }
};

void Idle(const std::string& planner, const std::string& calvdb) {
  const char* env = std::getenv("IDLE_MINUTES");
  const double minutes = env ? std::atof(env) : 5.0;
  Resident on, off;
  if (!on.Start(planner, "[reminders]\nenabled = yes\n") || !off.Start(planner, "[reminders]\nenabled = no\n")) {
    std::printf("idle: the planner did not go resident\n");
    return;
  }
  on.Import(calvdb, static_cast<time_t>(NowMs() / 1000 + 3 * 3600), "Later today");
  std::this_thread::sleep_for(std::chrono::seconds(3));  // settled: the host gives memory back after a second
  const long on0 = Switches(on.Pid()), off0 = Switches(off.Pid());
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(minutes * 60000)));
  const double on_rate = (Switches(on.Pid()) - on0) / minutes, off_rate = (Switches(off.Pid()) - off0) / minutes;
  const long on_rss = RssKb(on.Pid()), off_rss = RssKb(off.Pid());
  std::printf("idle over %.1f min        wake-ups/min   RSS KB\n", minutes);
  std::printf("  reminders on            %10.2f %8ld\n", on_rate, on_rss);
  std::printf("  reminders off (before)  %10.2f %8ld\n", off_rate, off_rss);
  std::printf("  goal: 0 wake-ups/min; RSS ratio on/off %.3f (goal <= 1.05)\n",
              off_rss > 0 ? static_cast<double>(on_rss) / static_cast<double>(off_rss) : 0.0);
}

void Box(const std::string& planner, const std::string& calvdb) {
  Resident r;
  if (!r.Start(planner, "[reminders]\nlead = 0\nbell = no\n")) {
    std::printf("box: the planner did not go resident\n");
    return;
  }
  std::vector<double> late;
  for (int i = 0; i < 5; ++i) {
    const time_t due = static_cast<time_t>(NowMs() / 1000 + 2);
    if (!r.Import(calvdb, due, "Bench " + std::to_string(i))) break;
    if (!r.s->waitForText("Bench " + std::to_string(i), 6000)) break;
    const auto seen = std::chrono::system_clock::now().time_since_epoch();
    late.push_back(std::chrono::duration<double, std::milli>(seen).count() - double(due) * 1000.0);
    r.s->waitStable();
    r.s->press("Enter");
    r.s->waitForNoText("Reminder");
    r.s->waitStable();
  }
  std::sort(late.begin(), late.end());
  std::printf("reminder box on screen after its time, ms (%zu runs):", late.size());
  for (double v : late) std::printf(" %.2f", v);
  if (!late.empty()) std::printf("; median %.2f (goal <= 30)\n", late[late.size() / 2]);
}

// The same dense year in the planner's tables (through calvdb import) and
// in calcurse's files.
bool DenseYear(const std::string& calvdb, const std::string& ours, const std::string& theirs, int year) {
  std::ofstream ics(ours + "/year.ics");
  std::ofstream apts(theirs + "/apts"), todo(theirs + "/todo");
  ics << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
  int n = 0;
  for (int doy = 0; doy < 365; ++doy) {
    std::tm day{};
    day.tm_year = year - 1900;
    day.tm_mon = 0;
    day.tm_mday = 1 + doy;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    std::mktime(&day);
    for (int k = 0; k < 40; ++k) {
      const int start = 6 * 60 + k * 15, end = start + 15;
      char d[40], a[200];
      std::snprintf(d, sizeof d, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
      ++n;
      ics << "BEGIN:VEVENT\r\nUID:" << n << "@dense\r\nDTSTART:" << d << "T" << (start / 600) << (start / 60 % 10)
          << (start % 60 / 10) << (start % 10) << "00\r\nDTEND:" << d << "T" << (end / 600) << (end / 60 % 10)
          << (end % 60 / 10) << (end % 10) << "00\r\nSUMMARY:Meeting " << n << " about item " << k
          << "\r\nLOCATION:Room " << k % 7 << "\r\nEND:VEVENT\r\n";
      std::snprintf(a, sizeof a, "%02d/%02d/%04d @ %02d:%02d -> %02d/%02d/%04d @ %02d:%02d |Meeting %d about item %d\n",
                    day.tm_mon + 1, day.tm_mday, day.tm_year + 1900, start / 60, start % 60, day.tm_mon + 1,
                    day.tm_mday, day.tm_year + 1900, end / 60, end % 60, n, k);
      apts << a;
    }
  }
  for (int t = 0; t < 100; ++t) {
    ics << "BEGIN:VTODO\r\nUID:t" << t << "@dense\r\nDUE;VALUE=DATE:" << year << "0" << 1 + t % 9 << "1" << t % 9
        << "\r\nSUMMARY:Thing to do " << t << "\r\nEND:VTODO\r\n";
    todo << "[" << 1 + t % 9 << "] Thing to do " << t << "\n";
  }
  ics << "END:VCALENDAR\r\n";
  ics.close();
  return e2e::RunIn(ours, "'" + calvdb + "' import year.ics >/dev/null").code == 0;
}

// Wall milliseconds of one run of `argv` in `dir`, its output thrown away.
double RunMs(const std::string& dir, const std::vector<std::string>& argv) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Agenda(const std::string& calvdb) {
  if (e2e::RunIn("/", "command -v calcurse >/dev/null").code != 0) {
    std::printf("agenda: calcurse is not installed (scripts/deps.sh --bench)\n");
    return;
  }
  TempDir ours, theirs;
  const int year = 2027;
  if (!DenseYear(calvdb, ours.path(), theirs.path(), year)) {
    std::printf("agenda: the dense year could not be imported\n");
    return;
  }
  const std::vector<std::string> a = {calvdb, "agenda", "--from", "2027-06-15", "--days", "1"};
  const std::vector<std::string> b = {"calcurse", "-D", theirs.path(), "-Q", "--from", "06/15/2027", "--days", "1"};
  std::vector<double> ta, tb, ratio;
  RunMs(ours.path(), a);
  RunMs(theirs.path(), b);
  for (int i = 0; i < 21; ++i) {
    ta.push_back(RunMs(ours.path(), a));
    tb.push_back(RunMs(theirs.path(), b));
    ratio.push_back(ta.back() / tb.back());
  }
  std::printf("agenda of one day on a dense year (14 600 appointments, 100 things to do), wall ms, median of 21\n");
  std::printf("  calvdb agenda             %8.2f\n", Median(ta));
  std::printf("  calcurse -Q --days 1      %8.2f\n", Median(tb));
  std::printf("  ratio calvdb/calcurse     %8.3f (median of pairs; goal <= 1.0)\n", Median(ratio));
}

bool Wanted(int argc, char** argv, const char* name) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

}  // namespace
}  // namespace calvora

int main(int argc, char** argv) {
  using namespace calvora;
  const std::string planner = e2e::ProgramPath("calvora"), calvdb = e2e::ProgramPath("calvdb");
  if (planner.empty() || calvdb.empty()) {
    std::printf("calvora and calvdb must be built in this tree\n");
    return 1;
  }
  if (Wanted(argc, argv, "agenda")) Agenda(calvdb);
  if (Wanted(argc, argv, "box")) Box(planner, calvdb);
  if (Wanted(argc, argv, "idle")) Idle(planner, calvdb);
  return 0;
}
