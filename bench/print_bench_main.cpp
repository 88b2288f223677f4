// print_bench: the time from a report to the job CUPS accepted, beside `lp`
// submitting the same bytes, against a private cupsd (PrivateCupsd). Both are
// whole processes, run in turn (ours, lp, ours, lp ...) so that a drift of
// the machine's speed touches both alike; the queue is drained, untimed,
// after each pair. Two queues: a raw one (the report's PCL bytes; lp -o raw)
// and a text one with CUPS's filters (the report as UTF-8 text with its cpi,
// lpi and orientation options; lp with the same options).
//
// Beside them, the floor of the first figure: calvdb writing the same report
// to a file (its start, the tables, the report; no printing), and the
// submission in this process (RunReportCommand to PRN with libcups loaded).
//
//   print_bench [RUNS]      (default 30)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cups_library.h"
#include "platform/temp_dir.h"
#include "reports/report_cli.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/private_cupsd.h"
#include "tests/e2e/raw_listener.h"

extern char** environ;

namespace {

using calvora::e2e::PrivateCupsd;

// Runs argv in `dir` with its output dropped and `env` ("NAME=value") over
// this environment, handed to the child directly (no `env` process timed
// with it); returns the wall milliseconds, or -1 when it failed.
double Timed(const std::vector<std::string>& argv, const std::string& dir,
             const std::vector<std::string>& env = {}) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    const size_t n = eq != nullptr ? static_cast<size_t>(eq - *e) + 1 : std::strlen(*e);
    bool over = false;
    for (const std::string& o : env) over = over || o.compare(0, n, *e, n) == 0;
    if (!over) envp.push_back(*e);
  }
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct Pair {
  const char* label;
  std::string queue;
  std::vector<std::string> peer;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
  // The in-process submission loads libcups here, as calvdb does.
  calvora::UseCupsBackend(&calvora::CupsLibrary::Instance());
  const std::string calvdb = calvora::e2e::ProgramPath("calvdb");
  if (PrivateCupsd::CupsdPath().empty() || calvdb.empty()) {
    std::printf("print_bench: needs cupsd (package cups) and a built calvdb\n");
    return 1;
  }
  calvora::e2e::RawListener drain;  // the raw and text queues' device
  PrivateCupsd cupsd;
  std::string error;
  if (!cupsd.Start(drain.port(), &error)) {
    std::printf("print_bench: %s\n", error.c_str());
    return 1;
  }
  const std::string device = "socket://127.0.0.1:" + std::to_string(drain.port());
  if (cupsd.Command({"lpadmin", "-p", "TEXT", "-E", "-v", device, "-P",
                     "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"},
                    &error) != 0) {
    std::printf("print_bench: lpadmin TEXT: %s\n", error.c_str());
    return 1;
  }
  setenv("CUPS_SERVER", cupsd.server().c_str(), 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  unsetenv("CALVORA_LIBCUPS");
  calvora::TempDir data;
  WriteFile(data.path() + "/a.ics",
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:b\r\nBEGIN:VEVENT\r\nUID:1@b\r\nDTSTART:20260310T093000\r\n"
            "DTEND:20260310T110000\r\nSUMMARY:Budget meeting\r\nLOCATION:Room 4\r\nEND:VEVENT\r\n"
            "BEGIN:VTODO\r\nUID:2@b\r\nDUE;VALUE=DATE:20260310\r\nSUMMARY:Pay the taxes\r\nEND:VTODO\r\n"
            "END:VCALENDAR\r\n");
  WriteFile(data.path() + "/l.csv",
            "Task,Date,StartTime,EndTime,Billable\nWrite the plan,2026-03-10,09:00,10:30:15,yes\n");
  const std::string dir = data.path();
  const std::vector<std::string> report = {calvdb, "report", "daily", "--working-date", "03/10/26"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> v = report;
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  if (Timed({calvdb, "import", "a.ics"}, dir) < 0 || Timed({calvdb, "import", "l.csv"}, dir) < 0 ||
      Timed(with({"-o", "daily.prn"}), dir) < 0 || Timed(with({"--text", "-o", "daily.txt"}), dir) < 0) {
    std::printf("print_bench: the fixture could not be made\n");
    return 1;
  }
  const Pair pairs[] = {
      {"raw queue (PCL bytes)", "RAW", {"lp", "-d", "RAW", "-o", "raw", "daily.prn"}},
      {"text queue (UTF-8 text)",
       "TEXT",
       {"lp", "-d", "TEXT", "-o", "cpi=10", "-o", "lpi=6", "-o", "orientation-requested=3", "daily.txt"}},
  };
  std::printf("print_bench: report -> job accepted (calvdb report daily -o PRN) beside lp FILE of the same "
              "bytes, %d runs each, in turn, private cupsd %s\n",
              runs, cupsd.server().c_str());
  for (const Pair& p : pairs) {
    const std::vector<std::string> ours = with({"-o", "PRN"});
    const std::vector<std::string> ours_env = {"CALVORA_PRINTER=" + p.queue};
    std::vector<double> a, b, ratio;
    Timed(ours, dir, ours_env);  // warm-up
    Timed(p.peer, dir);
    for (int i = 0; i < runs; ++i) {
      const double x = Timed(ours, dir, ours_env), y = Timed(p.peer, dir);
      if (x < 0 || y < 0) {
        std::printf("print_bench: a submission failed\n%s\n", cupsd.Log().c_str());
        return 1;
      }
      a.push_back(x);
      b.push_back(y);
      ratio.push_back(x / y);
      cupsd.WaitIdle(30000);
    }
    std::printf("%-24s calvdb %7.2f ms  lp %7.2f ms  ratio %.2f (median of pairs %.2f; target <= 1.2)\n", p.label,
                Median(a), Median(b), Median(a) / Median(b), Median(ratio));
  }
  std::vector<double> file, inside, lp;
  if (chdir(dir.c_str()) != 0) return 1;
  setenv("CALVORA_PRINTER", "RAW", 1);
  for (int i = 0; i < runs; ++i) {
    file.push_back(Timed(with({"-o", "floor.prn"}), dir));
    std::ostringstream out, err;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = calvora::RunReportCommand({"daily", "--working-date", "03/10/26", "-o", "PRN"}, out, err);
    inside.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (rc != 0) {
      std::printf("print_bench: %s\n", err.str().c_str());
      return 1;
    }
    lp.push_back(Timed(pairs[0].peer, dir));
    cupsd.WaitIdle(30000);
  }
  std::printf("floor: calvdb report to a file %.2f ms (ratio to lp %.2f); in this process, report -> job accepted "
              "%.2f ms (ratio to lp %.2f), lp %.2f ms\n",
              Median(file), Median(file) / Median(lp), Median(inside), Median(inside) / Median(lp), Median(lp));
  return 0;
}
