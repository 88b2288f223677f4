/*
 * Runs whole reports against real files, in-memory sinks and fake spooler commands, and checks the
 * outcome, the message to the user and the bytes delivered. ReportRunTest adds one work entry in a
 * temporary directory, and its Run helper sends the work report for that day to a destination.
 * SpoolerTest builds on it with a PATH that holds only the test's own scripts. Expected text
 * mostly comes from the fixture's Render, which writes the same request straight to memory.
 */
#include "reports/report_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/file_faults.h"
#include "records/table_ui.h"
#include "reports/report_test_fixture.h"
#include "reports/spooler_sink.h"

namespace calvora {
namespace {

// Keeps a copy of each message, so a test can check both the text and that the user was told once.
struct RecordingUser : ReportUser {
  void ReportError(std::string_view message) override { messages.emplace_back(message); }
  std::vector<std::string> messages;
};

// A file that cannot be opened reads as empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReportRunTest : public testing::TableDirTest {
 protected:
  void SetUp() override {
    TableDirTest::SetUp();
    // The one record the work report for January 15 finds, hence the count of 1 in the tally
    // below.
    AddWork(Jan(15), At(9, 0), At(10, 0), "P", "work");
    // Clears the fault counters after the set-up, whose own writes would otherwise be counted.
    FaultReset();
  }
  void TearDown() override {
    FaultReset();
    TableDirTest::TearDown();
  }
  ReportOutcome Run(const std::string& destination, uint16_t options = 0) {
    // The report opens its tables itself, so the handles left open by AddWork are closed first.
    CloseTables();
    ReportRequest r = PresetRequest(ReportKind::Work, Jan(15));
    r.destination = destination;
    r.options = options;
    return RunReport(r, settings, user);
  }
  ReportSettings settings;
  RecordingUser user;
};

TEST_F(ReportRunTest, WritesTheReportToAFileAndSetsTheCodesSwitch) {
  // Old content shows whether the file is truncated: an x left behind the report would break the
  // comparison below.
  std::ofstream("old.txt") << std::string(5000, 'x');
  ReportOutcome o = Run("old.txt", 1);
  EXPECT_TRUE(o.printed);
  EXPECT_TRUE(user.messages.empty());
  EXPECT_FALSE(settings.printer_codes_on);
  EXPECT_EQ(ReadFile("old.txt"), Render(PresetRequest(ReportKind::Work, Jan(15)), false));
  EXPECT_EQ(o.tally.records_read, 1u);
  Run("old.txt", 0);
  EXPECT_TRUE(settings.printer_codes_on);
  // Options 0 turned the codes on again, so the file now starts with an escape sequence.
  EXPECT_EQ(ReadFile("old.txt").substr(0, 5), "\x1b&l0O");
}

TEST_F(ReportRunTest, ADestinationThatCannotBeOpenedIsToldAndPrintsNothing) {
  mkdir("dir", 0755);
  struct Case {
    std::string destination, reason;
  };
  for (const Case& c : {Case{"missing/out.txt", "path not found"}, Case{"dir", "access denied"},
                        Case{"", "file not found"}}) {
    user.messages.clear();
    ReportOutcome o = Run(c.destination);
    EXPECT_FALSE(o.printed);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0], "Cannot open report destination \"" + c.destination + "\": " + c.reason);
    // Opening fails before WriteReport is called, so no table has been read.
    EXPECT_EQ(o.tally.records_read, 0u);
  }
}

TEST_F(ReportRunTest, AFullDiskIsAFailureNotASuccess) {
  Run("probe.txt");  // creates the tables the report reads
  FaultReset();
  Run("probe.txt");
  // Counted on the second run, because the first also writes while creating tables. The third run
  // repeats the same writes, so the fault set at this number hits the report file and not a table.
  int writes = FaultCallCount(FileOp::Write);  // the report file's write is the last
  ASSERT_GT(writes, 0);
  FaultReset();
  FaultShortWriteNth(writes, 10);
  ReportOutcome o = Run("full.txt");
  EXPECT_FALSE(o.printed);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0], "Report to \"full.txt\" is incomplete: disk full");
}

// A printer that lays text out itself: the report reaches it without control
// strings, its layout told before the end; a report that stopped early says so.
struct TextPrinterSink : StringSink {
  bool TakesPrinterCodes() const override { return false; }
  void SetLayout(const ReportLayout& l) override {
    layout = l;
    ++layouts;
  }
  std::string Receipt() const override { return "Printed on TEST (job 1)"; }
  ReportLayout layout;
  int layouts = 0;
};

TEST_F(ReportRunTest, APrinterThatTakesTextGetsNoCodesAndTheLayout) {
  CloseTables();
  ReportRequest r = PresetRequest(ReportKind::Weekly, Jan(15));
  TextPrinterSink sink;
  ReportOutcome o = RunReport(r, settings, user, &sink);
  EXPECT_TRUE(o.printed);
  // RunReport leaves the codes out of this output only; the sink's refusal is not written back to
  // the settings.
  EXPECT_TRUE(settings.printer_codes_on);  // the switch keeps the dialog's value
  EXPECT_EQ(sink.text(), Render(r, false));
  EXPECT_EQ(sink.text().find('\x1b'), std::string::npos);
  EXPECT_EQ(sink.layouts, 1);
  EXPECT_EQ(sink.layout.title, "Calvora weekly report");
  // Pitch::Cpi16 is handed over as 16.66 characters per inch.
  EXPECT_DOUBLE_EQ(sink.layout.cpi, 16.66);
  EXPECT_TRUE(sink.layout.landscape);
  EXPECT_EQ(sink.layout.lpi, 8);
  EXPECT_TRUE(sink.layout.complete);
  EXPECT_EQ(o.receipt, "Printed on TEST (job 1)");

  // A second report through the same settings, showing that the layout follows the report and
  // nothing carries over from the weekly one.
  TextPrinterSink daily;
  EXPECT_TRUE(RunReport(PresetRequest(ReportKind::Daily, Jan(15)), settings, user, &daily).printed);
  EXPECT_DOUBLE_EQ(daily.layout.cpi, 10);
  EXPECT_FALSE(daily.layout.landscape);
  EXPECT_EQ(daily.layout.lpi, 6);
}

// Records the warning and returns. That return lets the ReportTable constructor go on and throw
// the ReportFailure these tests look for.
struct NotOpenUi : TableUi {
  void RebuildWarning(std::string_view) override {}
  void TableNotOpen(std::string_view text, StoreStatus) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

TEST_F(ReportRunTest, ATableThatCannotBeOpenedEndsTheReportWithAMessage) {
  // A directory under the table's file name makes the open fail.
  ASSERT_EQ(mkdir("DONE.DAT", 0755), 0);
  NotOpenUi ui;
  SetTableUi(&ui);
  ReportOutcome o = Run("out.txt");
  // The ui object is local, so the global pointer to it is cleared before the test ends.
  SetTableUi(nullptr);
  EXPECT_FALSE(o.printed);
  EXPECT_EQ(ui.shown, std::vector<std::string>{"Requested file is not open"});
  ASSERT_EQ(user.messages.size(), 1u);
  // Only the start is compared, since the text after it depends on the store's error code.
  EXPECT_EQ(user.messages[0].find("Report not finished: table DONE: open failed: "), 0u) << user.messages[0];
}

TEST_F(ReportRunTest, AReportThatStopsEarlyIsToldIncompleteToThePrinter) {
  CloseTables();
  ASSERT_EQ(mkdir("DONE.DAT", 0755), 0);
  NotOpenUi ui;
  SetTableUi(&ui);
  TextPrinterSink sink;
  ReportOutcome o = RunReport(PresetRequest(ReportKind::Work, Jan(15)), settings, user, &sink);
  SetTableUi(nullptr);
  EXPECT_FALSE(o.printed);
  // The layout is told even though the body threw, and its complete flag carries the news to the
  // printer.
  EXPECT_EQ(sink.layouts, 1);
  EXPECT_FALSE(sink.layout.complete);
  EXPECT_TRUE(o.receipt.empty());
}

class SpoolerTest : public ReportRunTest {
 protected:
  void SetUp() override {
    ReportRunTest::SetUp();
    const char* path = std::getenv("PATH");
    old_path_ = path != nullptr ? path : "";
    mkdir("bin", 0755);
    // With this PATH an lp or lpr installed on the machine cannot be found; a test has just the
    // commands it makes with Fake.
    setenv("PATH", (dir_ / "bin").c_str(), 1);
    // The pipe is the way without libcups.
    setenv("CALVORA_LIBCUPS", "", 1);
    // A printer chosen in the developer's environment would otherwise add arguments to the command
    // lines compared here.
    for (const char* var : {"CALVORA_PRINTER", "PRINTER", "LPDEST"}) unsetenv(var);
  }
  void TearDown() override {
    unsetenv("CALVORA_LIBCUPS");
    unsetenv("CALVORA_PRINTER");
    setenv("PATH", old_path_.c_str(), 1);
    ReportRunTest::TearDown();
  }
  // Writes an executable shell script into bin. Bodies must name outside programs by full path, as
  // in /bin/cat, because PATH no longer reaches them; echo, kill and exit are built into the
  // shell.
  void Fake(const std::string& name, const std::string& body) {
    std::string path = (dir_ / "bin" / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  std::string old_path_;
};

TEST_F(SpoolerTest, PrnPipesTheRawReportToTheSpooler) {
  // The fake lp saves its arguments in one file and its standard input in another, so both can be
  // compared.
  Fake("lp",
       "echo \"$@\" > " + (dir_ / "args").string() + "; exec /bin/cat > " + (dir_ / "spooled").string());
  ReportOutcome o = Run("prn");
  EXPECT_TRUE(o.printed) << o.error;
  EXPECT_EQ(ReadFile("spooled"), Render(PresetRequest(ReportKind::Work, Jan(15)), true));
  EXPECT_EQ(ReadFile("args"), "-o raw\n");
}

TEST_F(SpoolerTest, LprServesWhenLpIsMissing) {
  Fake("lpr", "echo \"$@\" > " + (dir_ / "args").string() + "; exec /bin/cat > /dev/null");
  EXPECT_TRUE(Run("PRN").printed);
  EXPECT_EQ(ReadFile("args"), "-l\n");
}

// lp and lpr do not read CALVORA_PRINTER: the destination goes with -d or -P.
TEST_F(SpoolerTest, TheChosenDestinationGoesToTheSpooler) {
  setenv("CALVORA_PRINTER", "RAW/copy", 1);
  EXPECT_EQ(SpoolerSink::CommandText(), "lp -d RAW/copy -o raw, else lpr -P RAW/copy -l");
  Fake("lpr", "echo \"$@\" > " + (dir_ / "args").string() + "; exec /bin/cat > /dev/null");
  EXPECT_TRUE(Run("PRN").printed);
  EXPECT_EQ(ReadFile("args"), "-P RAW/copy -l\n");
  // Now both commands exist, and the arguments saved are those of lp, which shows that lp is tried
  // before lpr.
  Fake("lp", "echo \"$@\" > " + (dir_ / "args").string() + "; exec /bin/cat > /dev/null");
  EXPECT_TRUE(Run("PRN").printed);
  EXPECT_EQ(ReadFile("args"), "-d RAW/copy -o raw\n");
  unsetenv("CALVORA_PRINTER");
  EXPECT_EQ(SpoolerSink::CommandText(), "lp -o raw, else lpr -l");
}

TEST_F(SpoolerTest, SpoolerFailuresAreTold) {
  EXPECT_FALSE(Run("PRN").printed);
  EXPECT_EQ(user.messages.back(),
            "Cannot open report destination \"PRN\": no print spooler (lp or lpr) is installed");
  // Standard output and standard error differ on purpose: only the standard error text may appear
  // in the message, next to exit code 3.
  Fake("lp", "/bin/cat > /dev/null; echo request id is 7; echo no such printer >&2; exit 3");
  EXPECT_FALSE(Run("PRN").printed);
  EXPECT_EQ(user.messages.back(),
            "Report to \"PRN\" is incomplete: lp failed with exit code 3 (no such printer)");
  // The script kills itself, so it ends by a signal and has no exit code of its own; just the
  // start of the message is checked.
  Fake("lp", "kill -9 $$");
  EXPECT_FALSE(Run("PRN").printed);
  EXPECT_NE(user.messages.back().find("Report to \"PRN\" is incomplete: lp"), std::string::npos)
      << user.messages.back();
}

}  // namespace
}  // namespace calvora
