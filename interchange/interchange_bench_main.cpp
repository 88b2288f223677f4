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
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Seconds a program takes, run in `dir` with its output to `out`; < 0 when
// it fails or is missing.
double Timed(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out) {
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
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return SecondsSince(start);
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
bool CountForcedWrites(const ix::CalendarContent& content, const fs::path& dir, int& forced) {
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
  std::printf(
      "targets: import under 1 s, export under 0.3 s, each at most calcurse's;\n"
      "the import's floor is its forced writes: under 1 s only with far fewer of them\n");
  return import < 0 || export_ < 0 ? 1 : 0;
}
