// interchange_bench: 10 000 events imported and exported again by calvdb,
// beside calcurse doing the same with the same file in the same run. Prints
// each figure and its ratio to calcurse's, the part of calvdb's import spent
// reading and checking the file, and the floor that the tables' rule sets
// for the rest: every change is complete on disk when its operation returns,
// so the import costs at least its forced writes (counted in a second,
// in-process import of the same file) times one forced write (timed here,
// in the directory of the import, after small writes to a journal-like
// file). The same calvdb import on tmpfs, where forcing costs nothing, shows
// what an import with (almost) no forced writes would take.
//
// Beside it, in the same run: 10 000 vCards imported by calvdb and by abook
// (--convert into its own address book), the best of five runs each; the peak memory (maximum resident
// set) of calvdb importing 100 000 events and of exporting them again,
// beside calcurse doing the same; the peak memory of importing a 100 MB
// file of 100 000 events (long descriptions), beside calcurse; and the CPU time of one Ins (a new thing
// to do: its frame, its stamp from the one stamp rule, its record and keys)
// after 1 000 and after 100 000 things to do were imported without UIDs,
// whose stamps then run that many seconds ahead of the clock.
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "interchange/calendar_import.h"
#include "interchange/ical_reader.h"
#include "platform/dos_file.h"
#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "records/data_set.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "store/store.h"

namespace {

namespace fs = std::filesystem;
namespace ix = calvora::interchange;
using Clock = std::chrono::steady_clock;

constexpr long kTmpfsMagic = 0x01021994;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string TenThousandEvents() {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
  for (int i = 0; i < 10000; ++i) {
    int day = 1 + i % 28, month = 1 + (i / 28) % 12, hour = 6 + (i * 7) % 13, minute = (i * 15) % 60;
    char when[64];
    std::snprintf(when, sizeof when, "2026%02d%02dT%02d%02d00", month, day, hour, minute);
    char until[64];
    std::snprintf(until, sizeof until, "2026%02d%02dT%02d%02d00", month, day, hour + 1, minute);
    text += "BEGIN:VEVENT\r\nUID:bench-" + std::to_string(i) +
            "@example.org\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + when + "\r\nDTEND:" + until +
            "\r\nSUMMARY:Meeting number " + std::to_string(i) + " about the plan\r\nLOCATION:Room " +
            std::to_string(i % 40) + "\r\nEND:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

struct Run {
  double seconds = -1;  // < 0: failed or missing
  long peak_kb = 0;     // maximum resident set
};

// A program run in `dir` with its output to `out`: its time and peak memory.
Run Measured(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out) {
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    FILE* f = std::fopen(out.c_str(), "w");
    if (f != nullptr) dup2(fileno(f), 1);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage use {};
  wait4(pid, &status, 0, &use);
  Run r;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) r.seconds = SecondsSince(start);
  r.peak_kb = use.ru_maxrss;
  return r;
}

// Seconds a program takes, run in `dir` with its output to `out`; < 0 when
// it fails or is missing.
double Timed(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out) {
  return Measured(dir, args, out).seconds;
}

// `n` events; each with a DESCRIPTION of `note` bytes, folded, when `note`.
std::string Events(int n, size_t note = 0) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
  std::string description;
  if (note > 0) {
    description = "DESCRIPTION:";
    for (size_t i = 0; i < note; ++i) description += static_cast<char>('a' + i % 26);
    for (size_t at = 75; at < description.size(); at += 77) description.insert(at, "\r\n ");
    description += "\r\n";
  }
  for (int i = 0; i < n; ++i) {
    int day = 1 + i % 28, month = 1 + (i / 28) % 12, hour = 6 + (i * 7) % 13, minute = (i * 15) % 60;
    char when[64], until[64];
    std::snprintf(when, sizeof when, "2026%02d%02dT%02d%02d00", month, day, hour, minute);
    std::snprintf(until, sizeof until, "2026%02d%02dT%02d%02d00", month, day, hour + 1, minute);
    text += "BEGIN:VEVENT\r\nUID:big-" + std::to_string(i) + "@example.org\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" +
            when + "\r\nDTEND:" + until + "\r\nSUMMARY:Meeting number " + std::to_string(i) +
            " about the plan\r\nLOCATION:Room " + std::to_string(i % 40) + "\r\n" + description + "END:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

std::string Cards(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + k + " Example\r\nN:Example;Person " + k +
            ";;;\r\nORG:Firm " + std::to_string(i % 50) + "\r\nADR;TYPE=work:;;" + k +
            " Main Street;Springfield;IL;62701;USA\r\nTEL;TYPE=work:+1 555 01" + k +
            "\r\nTEL;TYPE=cell:+1 555 99" + k + "\r\nEMAIL:p" + k + "@example.org\r\nEND:VCARD\r\n";
  }
  return text;
}

void RatioLine(const char* what, const char* unit, double ours, const char* peer_name, double peer) {
  if (peer > 0) {
    std::printf("%-30s calvdb %9.3f %s   %s %9.3f %s   ratio %.2f\n", what, ours, unit, peer_name, peer, unit,
                ours / peer);
  } else {
    std::printf("%-30s calvdb %9.3f %s   %s (not installed or failed)\n", what, ours, unit, peer_name);
  }
}

// CPU seconds of this process.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of one Ins after `n` things to do were imported without UIDs
// (their stamps run n seconds ahead): the mean of `ins` new things to do,
// each in its own frame as the to-do window stores it, removed again
// outside the timing.
double CpuPerIns(const fs::path& dir, int n, int ins) {
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  double per = -1;
  if (calvora::StartStore(calvora::kPlannerReserve).ok()) {
    ix::CalendarContent content;
    for (int i = 0; i < n; ++i) {
      ix::ReadTodo t;
      t.record = calvora::TodoRecord::Blank("");
      t.record.SetItem("imported " + std::to_string(i));
      t.record.SetDone(i % 4 == 0);
      content.todos.push_back(t);
    }
    ix::ImportReport report;
    bool ok = ix::ImportCalendar(content, ix::ImportOptions{}, report).ok();
    double spent = 0;
    for (int i = 0; i < ins && ok; ++i) {
      calvora::TodoRecord r;
      double start = CpuSeconds();
      {
        calvora::TableFrame frame(calvora::TableId::Todo);
        uint32_t no = 0;
        ok = frame.ok() && calvora::NewBlankRecord(calvora::TableId::Todo, frame.handle(), r).ok() &&
             calvora::InsertWithKeys(frame.handle(), calvora::TableId::Todo, r.bytes(), no).ok() &&
             frame.Close().ok();
      }
      spent += CpuSeconds() - start;
      calvora::TableFrame frame(calvora::TableId::Todo);
      ok = ok && calvora::RemoveWithKeys(frame.handle(), calvora::TableId::Todo, r.bytes()).ok();
    }
    if (ok) per = spent / ins;
    calvora::StopStore();
  }
  fs::current_path(back);
  return per;
}

// A fresh directory on tmpfs (/dev/shm), removed with its contents when the
// object goes; none when there is no tmpfs there.
class TmpfsDir {
 public:
  TmpfsDir() {
    struct statfs st;
    if (statfs("/dev/shm", &st) != 0 || static_cast<long>(st.f_type) != kTmpfsMagic) return;
    try {
      dir_.emplace("/dev/shm");
      path_ = dir_->path();
    } catch (const std::runtime_error&) {
      // none: the figure on tmpfs is left out
    }
  }
  const std::optional<fs::path>& path() const { return path_; }

 private:
  std::optional<calvora::TempDir> dir_;
  std::optional<fs::path> path_;
};

// The import of `content` into the tables of `dir`, in this process, as
// calvdb runs it. OUT: forced writes (commits of the file layer) it made.
bool CountForcedWrites(ix::CalendarContent content, const fs::path& dir, int& forced) {
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  bool ok = calvora::StartStore(calvora::kPlannerReserve).ok();
  ix::ImportReport report;
  calvora::FaultReset();
  ok = ok && ix::ImportCalendar(content, ix::ImportOptions{}, report).ok();
  forced = calvora::FaultCallCount(calvora::FileOp::Commit);
  calvora::StopStore();
  fs::current_path(back);
  return ok && report.added == content.appts.size();
}

// One journal-like cycle: a page-sized record appended after the first byte
// and forced, the file cut back to that byte and forced again.
template <typename Force>
bool JournalCycle(int h, const std::vector<uint8_t>& record, Force force) {
  uint32_t done = 0;
  return calvora::FileWriteAt(h, 1, record.data(), static_cast<uint32_t>(record.size()), &done) == 0 &&
         force(h) && calvora::FileTruncate(h, 1) == 0 && force(h);
}

struct ForcedWriteTimes {
  double commit = 0;    // the file layer's commit, as the tables use it
  double datasync = 0;  // fdatasync instead
  bool ok = false;
};

// Seconds a forced write takes in `dir`: 2 000 of each kind after small
// writes to a journal-like file, the two kinds in alternating blocks so that
// both see the same disk.
ForcedWriteTimes TimeForcedWrites(const fs::path& dir) {
  ForcedWriteTimes t;
  const std::string path = (dir / "PROBE.DIA").string();
  int h = -1;
  uint32_t done = 0;
  const uint8_t first = 0;
  if (calvora::FileCreate(path, &h) != 0 || calvora::FileWriteAt(h, 0, &first, 1, &done) != 0) return t;
  const std::vector<uint8_t> record(1298, 0x5A);  // a page record of a 16-character key
  const auto commit = [](int fd) { return calvora::FileCommit(fd) == 0; };
  const auto datasync = [](int fd) { return ::fdatasync(fd) == 0; };
  constexpr int kBlocks = 10, kCyclesPerBlock = 100;  // 2 forced writes a cycle
  t.ok = true;
  for (int b = 0; b < kBlocks && t.ok; ++b) {
    auto start = Clock::now();
    for (int i = 0; i < kCyclesPerBlock && t.ok; ++i) t.ok = JournalCycle(h, record, commit);
    t.commit += SecondsSince(start);
    start = Clock::now();
    for (int i = 0; i < kCyclesPerBlock && t.ok; ++i) t.ok = JournalCycle(h, record, datasync);
    t.datasync += SecondsSince(start);
  }
  calvora::FileClose(h);
  calvora::FileDelete(path);
  t.commit /= 2.0 * kBlocks * kCyclesPerBlock;
  t.datasync /= 2.0 * kBlocks * kCyclesPerBlock;
  return t;
}

void Line(const char* what, double ours, double peer) {
  if (peer > 0) {
    std::printf("%-30s calvdb %7.3f s   calcurse %7.3f s   ratio %.2f\n", what, ours, peer, ours / peer);
  } else {
    std::printf("%-30s calvdb %7.3f s   calcurse (not installed)\n", what, ours);
  }
}

void FloorLines(double import, int forced, size_t records, const ForcedWriteTimes& t) {
  const double floor = forced * t.commit;
  std::printf("%-30s %d (%.1f a record)\n", "forced writes of the import", forced,
              static_cast<double>(forced) / static_cast<double>(records));
  std::printf("%-30s %7.3f ms (fdatasync %.3f ms, ratio %.2f)\n", "one forced write here", t.commit * 1e3,
              t.datasync * 1e3, t.commit / t.datasync);
  std::printf("%-30s %7.3f s   import / floor %.2f\n", "floor: forced writes x one", floor, import / floor);
}

}  // namespace

int main() {
  calvora::TempDir temp;
  fs::path dir = temp.path(), ours = dir / "calvdb", peer = dir / "calcurse";
  fs::create_directories(ours);
  fs::create_directories(peer);
  std::string text = TenThousandEvents();
  std::ofstream(dir / "ten.ics", std::ios::binary) << text;

  auto start = Clock::now();
  ix::CalendarWindow window;
  window.from = calvora::DayNumberOf(1, 1, 2025);
  window.to = calvora::DayNumberOf(31, 12, 2027);
  ix::CalendarContent content;
  std::vector<ix::InputFault> faults;
  ix::ReadICalendar(text, window, content, faults);
  double read = SecondsSince(start);

  const std::string file = (dir / "ten.ics").string();
  const std::vector<std::string> import_args = {CALVDB_PATH,  "import", file,        "--from",
                                                "2025-01-01", "--to",   "2027-12-31"};
  double import = Timed(ours, import_args, dir / "report");
  double export_ = Timed(ours, {CALVDB_PATH, "export", "ical"}, dir / "ours.ics");
  double peer_import = Timed(dir, {"calcurse", "-D", peer.string(), "-i", file}, dir / "cc-report");
  double peer_export = Timed(dir, {"calcurse", "-D", peer.string(), "-xical"}, dir / "cc.ics");
  const ForcedWriteTimes one = TimeForcedWrites(ours);

  // Both runs below start from no tables; on tmpfs the count takes no time
  // for its forced writes.
  TmpfsDir tmpfs;
  const fs::path base = tmpfs.path() ? *tmpfs.path() : dir;
  fs::create_directories(base / "unforced");
  fs::create_directories(base / "counted");
  double unforced = tmpfs.path() ? Timed(base / "unforced", import_args, dir / "tmpfs-report") : -1;
  int forced = 0;
  const bool counted = CountForcedWrites(content, base / "counted", forced);

  std::printf("10 000 events (%zu appointments read)\n", content.appts.size());
  Line("import", import, peer_import);
  Line("export", export_, peer_export);
  std::printf("%-30s %7.3f s of the import (the rest writes the records)\n", "reading and checking", read);
  if (counted && one.ok && import > 0) {
    FloorLines(import, forced, content.appts.size(), one);
  } else {
    std::printf("%-30s not measured (the in-process import or the timing failed)\n", "floor");
  }
  if (unforced >= 0) {
    Line("import, forcing free (tmpfs)", unforced, peer_import);
  } else {
    std::printf("%-30s not measured (no tmpfs at /dev/shm)\n", "import, forcing free");
  }
  std::printf("target: import at most 1.0 x calcurse's time\n\n");

  // 10 000 vCards, beside abook: each the best of five, calvdb and abook
  // taking turns, each time into a fresh directory (a single run of some
  // 20 ms follows the machine's other work more than the program).
  std::ofstream(dir / "cards.vcf", std::ios::binary) << Cards(10000);
  const std::string cards = (dir / "cards.vcf").string();
  Run card_import, abook_import;
  card_import.seconds = abook_import.seconds = 1e9;
  for (int round = 0; round < 5; ++round) {
    const fs::path here = dir / ("cards" + std::to_string(round));
    fs::create_directories(here / "abook");
    Run ours = Measured(here, {CALVDB_PATH, "import", cards}, dir / "cards-report");
    Run theirs = Measured(here,
                          {"abook", "--convert", "--informat", "vcard", "--infile", cards, "--outformat",
                           "abook", "--outfile", (here / "abook" / "addressbook").string()},
                          dir / "abook-report");
    card_import.seconds = ours.seconds < 0 || card_import.seconds < 0 ? -1 : std::min(card_import.seconds, ours.seconds);
    abook_import.seconds = theirs.seconds < 0 || abook_import.seconds < 0 ? -1 : std::min(abook_import.seconds, theirs.seconds);
  }
  std::printf("10 000 vCards (the best of 5 runs each)\n");
  RatioLine("import", "s", card_import.seconds, "abook", abook_import.seconds);
  std::printf("target: at most 2 x abook's\n\n");

  // 100 000 events: peak memory of the import and of the export.
  fs::create_directories(dir / "big" / "calvdb");
  fs::create_directories(dir / "big" / "calcurse");
  std::ofstream(dir / "big" / "big.ics", std::ios::binary) << Events(100000);
  const std::string big = (dir / "big" / "big.ics").string();
  Run big_import = Measured(dir / "big" / "calvdb",
                            {CALVDB_PATH, "import", big, "--from", "2025-01-01", "--to", "2027-12-31"},
                            dir / "big-report");
  Run big_export = Measured(dir / "big" / "calvdb", {CALVDB_PATH, "export", "ical"}, dir / "big-out.ics");
  const std::string cc_dir = (dir / "big" / "calcurse").string();
  Run cc_import = Measured(dir, {"calcurse", "-D", cc_dir, "-i", big}, dir / "big-cc-report");
  Run cc_export = Measured(dir, {"calcurse", "-D", cc_dir, "-xical"}, dir / "big-cc.ics");
  std::printf("100 000 events (calvdb import %.2f s, calcurse %.2f s)\n", big_import.seconds, cc_import.seconds);
  RatioLine("import, peak memory", "MB", big_import.peak_kb / 1024.0, "calcurse", cc_import.peak_kb / 1024.0);
  std::printf("%-30s target 64 MB: %s\n", "", big_import.peak_kb <= 64 * 1024 ? "met" : "not met");
  RatioLine("export, peak memory", "MB", big_export.peak_kb / 1024.0, "calcurse", cc_export.peak_kb / 1024.0);
  std::printf("target: export at most 1.5 x calcurse's memory\n\n");

  // A 100 MB file of the same 100 000 events, each with a long description:
  // the import's peak memory should follow the records kept, not the bytes.
  fs::create_directories(dir / "large" / "calvdb");
  fs::create_directories(dir / "large" / "calcurse");
  const fs::path large_file = dir / "large" / "large.ics";
  std::ofstream(large_file, std::ios::binary) << Events(100000, 900);
  const double large_mb = static_cast<double>(fs::file_size(large_file)) / (1024.0 * 1024.0);
  Run large_import = Measured(dir / "large" / "calvdb",
                              {CALVDB_PATH, "import", large_file.string(), "--from", "2025-01-01", "--to", "2027-12-31"},
                              dir / "large-report");
  Run cc_large = Measured(dir, {"calcurse", "-D", (dir / "large" / "calcurse").string(), "-i", large_file.string()},
                          dir / "large-cc-report");
  std::printf("a %.0f MB file of 100 000 events (calvdb import %.2f s, calcurse %.2f s)\n", large_mb,
              large_import.seconds, cc_large.seconds);
  RatioLine("import, peak memory", "MB", large_import.peak_kb / 1024.0, "calcurse", cc_large.peak_kb / 1024.0);
  std::printf("%-30s %.2f MB of peak a MB of file\n", "", large_import.peak_kb / 1024.0 / large_mb);
  std::printf("target: the peak follows the records, not the file's size\n\n");

  // Ins after imports whose stamps run ahead of the clock.
  fs::create_directories(dir / "ins1k");
  fs::create_directories(dir / "ins100k");
  const double small = CpuPerIns(dir / "ins1k", 1000, 200);
  const double large = CpuPerIns(dir / "ins100k", 100000, 200);
  std::printf("Ins: CPU per new thing to do\n");
  std::printf("%-30s %9.3f ms\n", "after 1 000 imported", small * 1e3);
  std::printf("%-30s %9.3f ms   ratio to 1 000: %.2f\n", "after 100 000 imported", large * 1e3, large / small);
  std::printf("target: flat (the same at 100 000 as at 1 000)\n");
  return import < 0 || export_ < 0 ? 1 : 0;
}
