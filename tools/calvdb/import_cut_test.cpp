// An import cut short at many points of its writing (the process ends at
// its nth write, whole or torn), then the tables reopened and checked and
// the same import run again: the tables must equal those of an import that
// was never cut, and the second run must say it completes the first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "store/crash_testing.h"
#include "store/store.h"
#include "tools/calvdb/console_table_ui.h"
#include "tools/calvdb/db_tool.h"
#include "tools/calvdb/interchange_commands.h"
#include "tools/calvdb/program_run_test_util.h"

namespace calvora {
namespace {

namespace fs = std::filesystem;
using testing::Ran;
using testing::ReadFile;
using testing::RunIn;
using testing::WriteFile;

// 10 000 items: events on many days and things to do, a fifth of them done.
std::string TenThousandItems() {
  std::ostringstream f;
  f << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n";
  for (int i = 0; i < 8000; ++i) {
    int day = 1 + i % 28, month = 1 + (i / 28) % 12, hour = 8 + i % 10;
    char start[32], end[32];
    std::snprintf(start, sizeof start, "2026%02d%02dT%02d0000", month, day, hour);
    std::snprintf(end, sizeof end, "2026%02d%02dT%02d3000", month, day, hour);
    f << "BEGIN:VEVENT\r\nUID:ev" << i << "@t\r\nDTSTART:" << start << "\r\nDTEND:" << end
      << "\r\nSUMMARY:Meeting " << i << "\r\nLOCATION:Room " << i % 7 << "\r\nEND:VEVENT\r\n";
  }
  for (int i = 0; i < 2000; ++i) {
    f << "BEGIN:VTODO\r\nUID:todo" << i << "@t\r\nSUMMARY:Thing " << i << "\r\n"
      << (i % 5 == 0 ? "STATUS:COMPLETED\r\n" : "") << "END:VTODO\r\n";
  }
  f << "END:VCALENDAR\r\n";
  return f.str();
}

const std::vector<std::string> kImport = {"import", "items.ics", "--from", "2026-01-01", "--to", "2026-12-31"};

class ImportCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"/cut", "/whole", "/io"}) fs::create_directory(dir_.path() + d);
    const std::string items = TenThousandItems();
    WriteFile(Dir("cut") / "items.ics", items);
    WriteFile(Dir("whole") / "items.ics", items);
  }
  fs::path Dir(const char* name) const { return fs::path(dir_.path()) / name; }

  // The import in a child process in `dir`, its nth write ending the
  // process (torn: after 3 bytes of it); 0 cuts nothing. Returns the exit
  // code; OUT: writes (the writes it made, when it was not cut).
  int ImportInChild(const fs::path& dir, int nth, bool torn, int& writes) {
    return ImportInChild(dir, nth, torn ? Cut::Torn : Cut::Crash, writes);
  }
  enum class Cut { Crash, Torn, DiskFull };
  int ImportInChild(const fs::path& dir, int nth, Cut cut, int& writes) {
    const fs::path count = Dir("io") / "writes";
    int rc = testing::RunInChild([&] {
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::ostringstream out, err;
      ConsoleTableUi ui(err);
      SetTableUi(&ui);
      if (!StartStore(kPlannerReserve).ok()) _exit(125);
      FaultReset();
      if (nth > 0 && cut == Cut::Torn) FaultTornCrashAtWrite(nth, 3);
      if (nth > 0 && cut == Cut::Crash) FaultCrashAtWrite(nth);
      if (nth > 0 && cut == Cut::DiskFull) FaultShortWriteNth(nth, 3);
      int result = RunInterchangeCommand(kImport, out, err);
      WriteFile(Dir("io") / "child-out", out.str());
      WriteFile(Dir("io") / "child-err", err.str());
      int n = FaultCallCount(FileOp::Write);
      FaultReset();
      StopStore();
      SetTableUi(nullptr);
      WriteFile(count, std::to_string(n));
      _exit(result);
    });
    writes = rc == kFaultCrashExit ? 0 : std::stoi(ReadFile(count));
    return rc;
  }
  Ran Calvdb(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), CALVDB_PATH);
    return RunIn(dir, Dir("io"), args);
  }
  // Every record of the three tables without its number and stamp, sorted.
  std::vector<std::string> Rows(const fs::path& dir) {
    std::vector<std::string> rows;
    for (const char* table : {"APPTS", "TODO", "DONE"}) {
      std::istringstream lines(Calvdb(dir, {"dump", table}).out);
      std::string line;
      std::getline(lines, line);  // the heading
      while (std::getline(lines, line)) {
        rows.push_back(std::string(table) + " " + line.substr(line.find('\t', line.find('\t') + 1) + 1));
      }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  TempDir dir_;
};

TEST_F(ImportCutTest, AnImportCutAnywhereIsCompletedByTheNextRun) {
  int writes = 0;
  ASSERT_EQ(ImportInChild(Dir("whole"), 0, false, writes), kExitOk);
  const std::vector<std::string> whole = Rows(Dir("whole"));
  ASSERT_EQ(whole.size(), 10000u);
  ASSERT_GT(writes, 100);

  std::vector<int> points = {1, 2, 3, writes - 2, writes - 1, writes};
  for (int i = 1; i < 10; ++i) points.push_back(writes * i / 10);
  for (int nth : points) {
    for (bool torn : {false, true}) {
      if (torn && nth % 2 == 0) continue;  // torn writes at half the points
      SCOPED_TRACE((torn ? "torn write " : "write ") + std::to_string(nth) + " of " + std::to_string(writes));
      for (const auto& e : fs::directory_iterator(Dir("cut"))) {
        if (e.path().filename() != "items.ics") fs::remove(e.path());
      }
      int ignored = 0;
      ASSERT_EQ(ImportInChild(Dir("cut"), nth, torn, ignored), kFaultCrashExit);
      EXPECT_TRUE(fs::exists(Dir("cut") / "IMPORT.RUN"));
      // The cut import is named to any later one; the check sees the cut
      // table (or none yet) and changes nothing.
      Calvdb(Dir("cut"), {"check"});
      Ran again = Calvdb(Dir("cut"), kImport);
      EXPECT_EQ(again.rc, kExitOk) << again.err;
      EXPECT_NE(again.out.find("items.ics: the previous import was interrupted and is being completed\n"),
                std::string::npos)
          << again.out;
      EXPECT_NE(again.out.find("; the import is complete\n"), std::string::npos) << again.out;
      EXPECT_FALSE(fs::exists(Dir("cut") / "IMPORT.RUN"));
      for (const char* table : {"APPTS", "TODO", "DONE"}) {
        Ran check = Calvdb(Dir("cut"), {"check", table});
        EXPECT_EQ(check.rc, kExitOk) << table << ": " << check.out << check.err;
      }
      EXPECT_EQ(Rows(Dir("cut")), whole);
    }
  }
}

// A disk that fills up part-way: the import says how many records it added
// before that, exactly as many as the tables then hold, and the next run
// completes it.
TEST_F(ImportCutTest, AFullDiskIsToldWithWhatIsOnDisk) {
  int writes = 0;
  ASSERT_EQ(ImportInChild(Dir("whole"), 0, false, writes), kExitOk);
  const std::vector<std::string> whole = Rows(Dir("whole"));
  for (int nth : {writes / 3, writes * 2 / 3, writes - 1}) {
    SCOPED_TRACE("short write " + std::to_string(nth) + " of " + std::to_string(writes));
    for (const auto& e : fs::directory_iterator(Dir("cut"))) {
      if (e.path().filename() != "items.ics") fs::remove(e.path());
    }
    int ignored = 0;
    EXPECT_EQ(ImportInChild(Dir("cut"), nth, Cut::DiskFull, ignored), kExitFailed);
    const std::string err = ReadFile(Dir("io") / "child-err");
    EXPECT_NE(err.find("the tables cannot be written"), std::string::npos) << err;
    EXPECT_NE(err.find("the import is not complete"), std::string::npos) << err;
    const size_t at = err.find(" added, ");
    ASSERT_NE(at, std::string::npos) << err;
    const size_t from = err.rfind('(', at) + 1;
    const size_t told = std::stoul(err.substr(from, at - from));
    // The planner's next open rebuilds a cut table's index; so does rebuild.
    for (const char* table : {"APPTS", "TODO", "DONE"}) {
      if (fs::exists(Dir("cut") / (std::string(table) + ".DAT"))) Calvdb(Dir("cut"), {"rebuild", table});
    }
    EXPECT_EQ(Rows(Dir("cut")).size(), told) << err;
    Ran again = Calvdb(Dir("cut"), kImport);
    EXPECT_EQ(again.rc, kExitOk) << again.err;
    EXPECT_NE(again.out.find("the previous import was interrupted and is being completed"), std::string::npos);
    EXPECT_EQ(Rows(Dir("cut")), whole);
  }
}

// Two imports at once into the same tables: each waits for the other's
// lock, takes its own stamps when it writes, and says what it added.
TEST_F(ImportCutTest, TwoImportsAtOnceEachAddAllTheySay) {
  const fs::path dir = Dir("cut");
  for (const char* name : {"a", "b"}) {
    std::ostringstream f;
    f << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n";
    for (int i = 0; i < 3000; ++i) {
      f << "BEGIN:VEVENT\r\nDTSTART:20260310T0" << (i % 10) << "0000\r\nSUMMARY:" << name << " " << i
        << "\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nSUMMARY:" << name << " thing " << i << "\r\nEND:VTODO\r\n";
    }
    f << "END:VCALENDAR\r\n";
    WriteFile(dir / (std::string(name) + ".ics"), f.str());
  }
  pid_t pids[2];
  for (int k = 0; k < 2; ++k) {
    const std::string file = k == 0 ? "a.ics" : "b.ics";
    const std::string out = (Dir("io") / (file + ".out")).string();
    pids[k] = fork();
    if (pids[k] == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(o, 2);
      execl(CALVDB_PATH, CALVDB_PATH, "import", file.c_str(), "--from", "2026-01-01", "--to", "2026-12-31",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (const char* file : {"a.ics", "b.ics"}) {
    EXPECT_EQ(ReadFile(Dir("io") / (std::string(file) + ".out")),
              std::string(file) + ": 6000 added, 0 updated, 0 skipped, 0 refused; the import is complete\n");
  }
  EXPECT_EQ(Rows(dir).size(), 12000u);
  for (const char* table : {"APPTS", "TODO"}) EXPECT_EQ(Calvdb(dir, {"check", table}).rc, kExitOk);
}

}  // namespace
}  // namespace calvora
