// calvdb end to end: the built program run in a fresh directory on tables
// made through the data set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "records/appt_record.h"
#include "records/data_set.h"
#include "records/expense_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "records/todo_record.h"

namespace calvora {
namespace {

namespace fs = std::filesystem;
// Small tables are made in a fresh directory through the record layer, then damaged byte by byte
// or left in the middle of a change, and the built program is run on them as a child process to
// check its exit code and both outputs. The test process stays in that directory with its own
// store started from SetUp to TearDown, so file names are relative. Tables are opened in a scope
// of their own, which ends before the program runs. Comparing Files() before and after a run shows
// whether a command changed anything.
constexpr DayNumber kDay = 143175;  // 01/01/1992

// What one run left behind. rc is the exit code, or 128 when a signal ended the program, for
// example the alarm.
struct Outcome {
  int rc = -1;
  std::string out, err;
  std::vector<std::string> OutLines() const { return Lines(out); }
  std::vector<std::string> ErrLines() const { return Lines(err); }
  static std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    // The line break is dropped, so empty output gives no lines and a last line without a break
    // still counts.
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
  }
};

std::string Slurp(const std::string& path) {
  // A file that cannot be opened reads as an empty string, without an error.
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class CalvdbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // The change of directory comes before the store is started and before tables are named,
    // because "APPTS" and the like are relative names.
    fs::current_path(dir_.path());
    ASSERT_TRUE(StartStore(kPlannerReserve).ok());
  }
  void TearDown() override {
    // The reverse of SetUp: the store stops while its directory is still current, and the process
    // leaves the directory before dir_ is destroyed. Staying in a removed directory would make the
    // next current_path() fail.
    StopStore();
    fs::current_path(old_);
  }

  // Runs calvdb in the directory (its output kept outside of it).
  Outcome Calvdb(std::vector<std::string> args) {
    std::string out_path = io_ / "out", err_path = io_ / "err";
    pid_t pid = fork();
    // The child inherits the current directory, and with it the tables. Its two outputs go to
    // separate files, so a test can tell a fault line from an error message.
    if (pid == 0) {
      int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      alarm(60);  // a command that hangs fails the test instead of stopping it
      std::vector<char*> argv = {const_cast<char*>(CALVDB_PATH)};
      // args is the function's own copy, so the pointers into it are writable and stay valid until
      // execv.
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(CALVDB_PATH, argv.data());
      // Reached when execv fails. _exit skips the exit handlers and buffered output that the child
      // copied from the test process.
      _exit(127);
    }
    int status = 0;
    // Waiting comes before reading: both files are complete once the program has ended.
    waitpid(pid, &status, 0);
    Outcome r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    r.out = Slurp(out_path);
    r.err = Slurp(err_path);
    return r;
  }

  // Three appointments of 01/01/1992 (records 1..3, starts 10:00, 09:30, 11:00).
  void MakeAppts() {
    TableFrame f(TableId::Appts);
    ASSERT_TRUE(f.ok());
    // Not in time order, so record order (1, 2, 3) and start time order (2, 1, 3) differ and a
    // dump shows which one it follows.
    const DaySeconds starts[] = {36000, 34200, 39600};
    for (int i = 0; i < 3; ++i) {
      // The time part of the stamp is i seconds, which gives the three records different stamps
      // even though they share a day.
      ApptRecord r = ApptRecord::Blank("CMP" + DateSortKey(kDay) + TimeSortKey(i));
      r.SetDate(kDay);
      r.SetStartTime(starts[i]);
      r.SetEndTime(i == 0 ? NoTime : starts[i] + 1800);
      r.SetProject("ACME");
      // Record 1 has a tab in its topic and no end time, the two cases in which a dump could lose
      // its columns.
      r.SetTopic(i == 0 ? "plan\tit" : "topic " + std::to_string(i));
      uint32_t no = 0;
      ASSERT_TRUE(InsertWithKeys(f.handle(), TableId::Appts, r.bytes(), no).ok());
    }
  }

  // Every file of the directory with its bytes.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(".")) {
      // Only regular files are read (a FIFO would block).
      m[e.path().filename().string()] = e.is_regular_file() ? Slurp(e.path().string()) : "(other)";
    }
    return m;
  }

  // Leaves APPTS with a journal that holds an interrupted insertion, as a
  // program ended in the middle of it would.
  void InterruptAnInsertion() {
    // Which write leaves the journal pending is not known beforehand, so the crash is moved one
    // write further at each try until it does. The crash ends a process, hence a child for each
    // try.
    for (int n = 1; n < 40; ++n) {
      pid_t pid = fork();
      if (pid == 0) {
        TableHandle h = nullptr;
        if (!StoreOpenTable(h, "APPTS", true).ok()) _exit(1);
        FaultReset();
        // Set once the table is open, so the count starts at the insertion and not at the writes
        // of opening.
        FaultCrashAtWrite(n);
        ApptRecord r = ApptRecord::Blank("CMPinterrupt");
        r.SetDate(kDay + 1);
        uint32_t no = 0;
        InsertWithKeys(h, TableId::Appts, r.bytes(), no);
        _exit(0);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      // A journal of one byte holds no change, so anything longer is an interrupted one.
      if (fs::file_size("APPTS.DIA") > 1) return;
    }
    // Ends this helper and marks the test failed, but the calling test goes on with its next line.
    FAIL() << "no write left the journal pending";
  }

  TempDir dir_;
  // Kept apart from dir_ so that the output files never show up in Files().
  TempDir io_;
  fs::path old_;
};

TEST_F(CalvdbTest, CheckPassesSoundTablesAndChangesNothing) {
  MakeAppts();
  { TableFrame names(TableId::Names); }
  fs::remove("APPTS.DIA");  // a read must not create one
  auto before = Files();
  Outcome r = Calvdb({"check"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // Tables that do not exist are no fault: five are reported as not created yet and the exit code
  // is still 0.
  EXPECT_EQ(r.OutLines(), (std::vector<std::string>{"PROJECTS: not created yet", "TODO: not created yet",
                                                    "DONE: not created yet", "EXPENSE: not created yet",
                                                    "DAILYLOG: not created yet", "APPTS: ok, 3 records",
                                                    "NAMES: ok, 0 records"}));
  EXPECT_EQ(Calvdb({"dump", "appts"}).rc, 0);
  EXPECT_EQ(Calvdb({"stats", "APPTS"}).rc, 0);
  // Covers the dump and stats runs as well as the check, since nothing was reset between them.
  EXPECT_EQ(Files(), before);
}

TEST_F(CalvdbTest, ADamagedByteIsOneFaultLine) {
  MakeAppts();
  {
    // The entry count in key 2's header: key 1's pages are 62 * 16 + 564 bytes.
    std::fstream f("APPTS.IX", std::ios::in | std::ios::out | std::ios::binary);
    // 62 * 16 + 564 is 1556, the length of one page of key 1, and the count is 22 bytes further
    // on. Three appointments make it 3, so writing 4 claims an entry that is not there.
    f.seekp(1556 + 22);
    f.put('\x04');
  }
  Outcome r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  ASSERT_EQ(r.OutLines().size(), 1u) << r.out;
  EXPECT_EQ(r.OutLines()[0].rfind("APPTS: ", 0), 0u);
}

TEST_F(CalvdbTest, ARecordThatLostItsKeyIsNamed) {
  MakeAppts();
  {
    std::fstream f("APPTS.DAT", std::ios::in | std::ios::out | std::ios::binary);
    // Records are 236 bytes long and record n starts at n * 236, so record 2 starts at byte 472.
    f.seekp(2 * 236 + ApptRecord::kDateOffset);  // record 2's Date
    // The day is stored low byte first: 143175 is hex 22F47, and 48 in place of 47 moves the
    // record to the next day. The index still has the old day.
    f.put('\x48');
  }
  Outcome r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  // One changed byte gives two faults: the entry ending its date in G (hex 47) no longer fits
  // record 2, and the entry with H (hex 48) that the record now calls for is missing.
  EXPECT_EQ(r.OutLines(),
            (std::vector<std::string>{
                "APPTS: key 2: entry \"CMP\\x00\\x02/G\\x00\\x00\\x85\\x98\" for record 2, "
                "which is not the record's key",
                "APPTS: record 2: key 2 lacks its entry \"CMP\\x00\\x02/H\\x00\\x00\\x85\\x98\""}));
}

// A thing to do in both TODO and DONE (a "mark done" cut between its two
// steps) is named by check, once, under TODO; recover TODO finishes the
// move, after which check is clean. recover DONE would finish it the other
// way.
TEST_F(CalvdbTest, AThingInBothTodoAndDoneIsNamedAndRecoverFinishesTheMove) {
  // Both tables get the same stamp, which is what marks the two records as one thing to do.
  TodoRecord r = TodoRecord::Blank("CMPpair0001");
  r.SetItem("Order fuses");
  for (TableId id : {TableId::Todo, TableId::Done}) {
    TableFrame f(id);
    ASSERT_TRUE(f.ok());
    r.SetDone(id == TableId::Done);
    uint32_t no = 0;
    ASSERT_TRUE(InsertWithKeys(f.handle(), id, r.bytes(), no).ok());
  }
  const std::string line =
      "thing to do CMPpair0001 is in DONE too (a move between TODO and DONE was cut): "
      "'calvdb recover TODO' finishes marking it done, 'calvdb recover DONE' marking it not done";
  Outcome all = Calvdb({"check"});
  EXPECT_EQ(all.rc, 1);
  int named = 0;
  // Adds 1 for a line that names the stamp. With both tables checked, the pair must be reported
  // once and not from either side.
  for (const std::string& l : all.OutLines()) named += l.find("CMPpair0001") != std::string::npos;
  EXPECT_EQ(named, 1) << all.out;
  EXPECT_NE(all.out.find("TODO: " + line), std::string::npos) << all.out;
  Outcome done_only = Calvdb({"check", "DONE"});
  EXPECT_EQ(done_only.rc, 1);
  EXPECT_EQ(done_only.OutLines(), (std::vector<std::string>{"DONE: thing to do CMPpair0001 is in TODO too "
                                                             "(a move between TODO and DONE was cut): "
                                                             "'calvdb recover TODO' finishes marking it "
                                                             "done, 'calvdb recover DONE' marking it not "
                                                             "done"}));
  Outcome rec = Calvdb({"recover", "TODO"});
  EXPECT_EQ(rec.rc, 0) << rec.err;
  EXPECT_EQ(rec.OutLines(),
            (std::vector<std::string>{"TODO: 1 thing to do also in DONE removed here: the cut moves are finished"}));
  Outcome after = Calvdb({"check", "TODO", "DONE"});
  EXPECT_EQ(after.rc, 0) << after.out;
  EXPECT_EQ(after.OutLines(), (std::vector<std::string>{"TODO: ok, 0 records", "DONE: ok, 1 records"}));
  EXPECT_EQ(Calvdb({"recover", "TODO"}).OutLines(), (std::vector<std::string>{"TODO: nothing to undo"}));
}

TEST_F(CalvdbTest, FaultLinesQuoteBinaryKeyTextsAsPlainText) {
  MakeAppts();
  {
    // Record 3's key 2 entry (start 11:00, 00 00 9A B0) gets the time bytes
    // 80 0A: a line feed in the text, and out of order after record 1.
    std::string ix = Slurp("APPTS.IX");
    const std::string entry = "CMP" + DateSortKey(kDay) + TimeSortKey(39600);
    size_t at = ix.find(entry);
    ASSERT_NE(at, std::string::npos);
    // The bytes must occur once, or the patch could hit something other than the key 2 entry. Key
    // 1 holds stamps with times 0 to 2, so it has no such text.
    ASSERT_EQ(ix.find(entry, at + 1), std::string::npos);
    std::fstream f("APPTS.IX", std::ios::in | std::ios::out | std::ios::binary);
    // The last two bytes of the entry are the low half of the start time. Hex 800A is 32778
    // seconds, or 09:06:18, which is earlier than the 10:00 of record 1 before it.
    f.seekp(static_cast<std::streamoff>(at + entry.size() - 2));
    f.write("\x80\x0A", 2);
  }
  Outcome r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  // The line feed is printed as \x0A, so the fault stays on one line.
  EXPECT_EQ(r.OutLines(), std::vector<std::string>{
                              "APPTS: key 2: entries out of order at \"CMP\\x00\\x02/G\\x00\\x00\\x80\\x0A\" "
                              "record 3"});
}

TEST_F(CalvdbTest, ASaveFileOfAnInterruptedRebuildStopsTheReaders) {
  MakeAppts();
  fs::copy_file("APPTS.DAT", "APPTS.SAV");
  const std::string line =
      "APPTS.SAV holds the records of an interrupted rebuild; run "
      "'calvdb rebuild APPTS'";
  auto before = Files();
  Outcome r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.OutLines(), std::vector<std::string>{"APPTS: " + line});
  for (const char* command : {"dump", "stats"}) {
    r = Calvdb({command, "APPTS"});
    EXPECT_EQ(r.rc, 1) << command;
    // The same sentence as from check, but on standard error: for check a fault is the result, for
    // dump and stats it is the reason they stop.
    EXPECT_EQ(r.ErrLines(), std::vector<std::string>{"calvdb: APPTS: " + line}) << command;
  }
  EXPECT_EQ(Files(), before);
  fs::remove("APPTS.DAT");  // as the rebuild leaves it right after setting the data aside
  // Without the data file the table could pass for one not created yet. The save file is what
  // shows that its records still exist.
  EXPECT_EQ(Calvdb({"check", "APPTS"}).OutLines(), std::vector<std::string>{"APPTS: " + line});
  EXPECT_EQ(Calvdb({"recover", "APPTS"}).ErrLines(), std::vector<std::string>{"calvdb: APPTS: " + line});
}

TEST_F(CalvdbTest, DumpFormatsFieldsInKeyOrder) {
  MakeAppts();
  // Key 2 sorts by date and start time, so record 2 at 09:30 comes before record 1 at 10:00.
  Outcome r = Calvdb({"dump", "APPTS", "--key", "2"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.OutLines(),
            (std::vector<std::string>{
                "Record\tStamp\tDate\tTag\tStartTime\tEndTime\tProject\tWith\tTopic\tLocation",
                "2\tCMP 01/01/1992 00:00:01\t01/01/1992\tCMP\t09:30:00\t10:00:00\tACME\t\ttopic 1\t",
                "1\tCMP 01/01/1992 00:00:00\t01/01/1992\tCMP\t10:00:00\t\tACME\t\tplan\\tit\t",
                "3\tCMP 01/01/1992 00:00:02\t01/01/1992\tCMP\t11:00:00\t11:30:00\tACME\t\ttopic 2\t"}));
  {
    TableFrame f(TableId::Expense);
    ExpenseRecord e = ExpenseRecord::Blank("CMPx");
    e.SetDate(kDay);
    ASSERT_TRUE(e.SetAmount(1234.5));
    e.SetBillable(true);
    uint32_t no = 0;
    ASSERT_TRUE(InsertWithKeys(f.handle(), TableId::Expense, e.bytes(), no).ok());
  }
  r = Calvdb({"dump", "expense"});
  ASSERT_EQ(r.OutLines().size(), 2u);
  // A stamp without date and time bytes is shown as it is, and 1234.5 gets two decimals.
  EXPECT_EQ(r.OutLines()[1], "1\tCMPx\t01/01/1992\tCMP\t1234.50\t\t\tyes\t0");
  // APPTS has three keys, so asking for a fourth is wrong usage, exit code 2.
  EXPECT_EQ(Calvdb({"dump", "APPTS", "--key", "4"}).rc, 2);
}

TEST_F(CalvdbTest, StatsGivesRecordsSlotsAndKeys) {
  MakeAppts();
  {
    TableFrame f(TableId::Appts);
    // A blank record with the stamp of record 1 is enough to remove it: the counts below drop to 2
    // in the other keys as well.
    ApptRecord r = ApptRecord::Blank("CMP" + DateSortKey(kDay) + TimeSortKey(0));
    ASSERT_TRUE(RemoveWithKeys(f.handle(), TableId::Appts, r.bytes()).ok());
  }
  Outcome r = Calvdb({"stats", "APPTS"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.OutLines(),
            (std::vector<std::string>{
                "APPTS: 2 records, 1 free slot, 3 slots of 236 bytes",
                "key 1 (16 characters, unique): 2 entries, 1 page taken, 0 free pages, depth 1",
                "key 2 (16 characters, equal keys): 2 entries, 1 page taken, 0 free pages, depth 1",
                "key 3 (30 characters, equal keys): 2 entries, 1 page taken, 0 free pages, depth 1"}));
}

TEST_F(CalvdbTest, InterruptedChangeIsReportedByReadersAndUndoneByRecover) {
  MakeAppts();
  InterruptAnInsertion();
  auto before = Files();
  Outcome r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.OutLines(), std::vector<std::string>{
                              "APPTS: APPTS.DIA holds an interrupted change; run 'calvdb recover APPTS'"});
  r = Calvdb({"dump", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.ErrLines().size(), 1u);
  EXPECT_EQ(Files(), before);  // nothing undone by the readers

  r = Calvdb({"recover", "APPTS"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "APPTS: an interrupted change was undone\n");
  // Back to the one byte of a journal with nothing pending, the same measure InterruptAnInsertion
  // uses.
  EXPECT_EQ(fs::file_size("APPTS.DIA"), 1u);
  r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(Calvdb({"recover", "APPTS"}).out, "APPTS: nothing to undo\n");
}

TEST_F(CalvdbTest, RebuildRestoresAMissingIndex) {
  MakeAppts();
  fs::remove("APPTS.IX");
  Outcome r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  // A missing index gives one line with the remedy, not a fault for each record without its
  // entries.
  ASSERT_EQ(r.OutLines().size(), 1u);
  EXPECT_NE(r.out.find("run 'calvdb rebuild APPTS'"), std::string::npos);
  r = Calvdb({"rebuild", "APPTS"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "APPTS: rebuilt, 3 records\n");
  EXPECT_EQ(Calvdb({"check"}).rc, 0);
}

TEST_F(CalvdbTest, RebuildSaysWhenAnInterruptedChangeCannotBeUndone) {
  MakeAppts();
  InterruptAnInsertion();
  fs::remove("APPTS.IX");
  Outcome r = Calvdb({"rebuild", "APPTS"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // The notice and the result. The record count of the second line is left open, because it
  // depends on how far the insertion got.
  ASSERT_EQ(r.OutLines().size(), 2u) << r.out;
  EXPECT_EQ(r.OutLines()[0],
            "APPTS: the interrupted change in APPTS.DIA cannot be undone without "
            "the index; the records are rebuilt as they are");
  EXPECT_EQ(Calvdb({"check", "APPTS"}).rc, 0);
}

TEST_F(CalvdbTest, RebuildNamesTheRecordsItDrops) {
  MakeAppts();
  {
    // A second record with the stamp of record 1, stored past the keys.
    TableHandle h = nullptr;
    ASSERT_TRUE(StoreOpenTable(h, "APPTS", true).ok());
    ApptRecord twin = ApptRecord::Blank("CMP" + DateSortKey(kDay) + TimeSortKey(0));
    uint32_t no = 0;
    // Stores the record without entering its keys. An insertion with keys would meet the stamp of
    // record 1, which key 1 holds as unique.
    ASSERT_TRUE(StoreInsertRecord(h, no, twin.bytes()).ok());
    StoreCloseTable(h);
  }
  EXPECT_EQ(Calvdb({"check", "APPTS"}).rc, 1);
  Outcome r = Calvdb({"rebuild", "APPTS"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // The file held four records and the twin was dropped, so 3 remain. Dropping it is not a
  // failure: the exit code is 0 and the list is in APPTS.MSG.
  EXPECT_EQ(r.OutLines(),
            (std::vector<std::string>{"APPTS: rebuilt, 3 records",
                                      "APPTS: records with a duplicate key were dropped; they are listed "
                                      "in APPTS.MSG"}));
  EXPECT_EQ(Slurp("APPTS.MSG").rfind("Key CMP", 0), 0u);
  EXPECT_EQ(Calvdb({"check"}).rc, 0);
}

TEST_F(CalvdbTest, BadRequestsGetOneLineAndAnExitCode) {
  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string err_start;
  } cases[] = {
      {{}, 2, "calvdb: a command is needed"},
      {{"frobnicate"}, 2, "calvdb: unknown command frobnicate"},
      {{"--frob"}, 2, "calvdb: unknown option --frob"},
      {{"check", "FOO"}, 2, "calvdb: unknown table 'FOO'"},
      {{"check"}, 1, "calvdb: no tables in this directory"},
      {{"check", "APPTS"}, 1, ""},  // a named missing table is a fault line
      {{"dump", "APPTS"}, 1, "calvdb: APPTS: no data file APPTS.DAT here"},
      {{"dump"}, 2, "calvdb: dump needs a table"},
      {{"dump", "APPTS", "--key"}, 2, "calvdb: --key needs a key number"},
      {{"stats"}, 2, "calvdb: stats needs one table"},
      {{"recover", "NAMES"}, 1, "calvdb: NAMES: no data file NAMES.DAT here"},
      {{"rebuild", "NAMES"}, 1, "calvdb: NAMES: no data file NAMES.DAT"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    Outcome r = Calvdb(c.args);
    EXPECT_EQ(r.rc, c.rc);
    // An empty start marks the case whose fault goes to standard output, so its error text is not
    // compared.
    if (c.err_start.empty()) continue;
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
  }
  EXPECT_TRUE(Files().empty());  // no command created a table
}

TEST_F(CalvdbTest, DamagedFilesAreErrorsNotCrashes) {
  MakeAppts();
  // Ten bytes are less than the header itself.
  fs::resize_file("APPTS.DAT", 10);
  Outcome r = Calvdb({"dump", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.ErrLines().size(), 1u) << r.err;
  r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_FALSE(r.out.empty());
  {
    // Counts in the data file header that the file cannot hold.
    for (const char* f : {"APPTS.DAT", "APPTS.IX", "APPTS.DIA"}) fs::remove(f);
    MakeAppts();
    std::fstream f("APPTS.DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8);  // slots
    // The low byte of the slot count becomes hex A0, which is 160, while the file has room for 3
    // records.
    f.put('\xA0');
  }
  r = Calvdb({"stats", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
  EXPECT_NE(r.err.find("the header of APPTS.DAT is damaged (160 slots"), std::string::npos);
  std::ofstream("NAMES.DAT", std::ios::binary) << std::string(400, '\x07');
  r = Calvdb({"stats", "NAMES"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.ErrLines().size(), 1u) << r.err;
}

TEST_F(CalvdbTest, HelpListsEveryCommandAndReportIsPassedOn) {
  Outcome r = Calvdb({"--help"});
  EXPECT_EQ(r.rc, 0);
  for (const char* c : {"check", "dump", "stats", "recover", "rebuild", "report"}) {
    // The blanks around the name match a command's own line in the list, not a mention within a
    // sentence.
    EXPECT_NE(r.out.find(std::string("  ") + c + " "), std::string::npos) << c;
  }
  r = Calvdb({"report", "--help"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("calvdb report"), std::string::npos);
  // Main looks for tables just when the report name is known, so a wrong name gives the usage
  // error even in an empty directory.
  EXPECT_EQ(Calvdb({"report", "nosuch"}).rc, 2);
}

// Files that are no regular files, or too short to hold a header: every
// command names the file and what is wrong with it, hangs on nothing, and
// changes nothing.
TEST_F(CalvdbTest, FilesThatCannotBeTablesAreNamed) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {"FIFO data file",
       [] { mkfifo("APPTS.DAT", 0644); },
       {"check", "APPTS"},
       "APPTS.DAT is a FIFO, not a regular file"},
      {"FIFO index",
       [this] {
         MakeAppts();
         // The index has to go first: mkfifo fails when the name is taken.
         fs::remove("APPTS.IX");
         mkfifo("APPTS.IX", 0644);
       },
       {"dump", "APPTS"},
       "APPTS.IX is a FIFO, not a regular file"},
      {"FIFO journal",
       [this] {
         MakeAppts();
         fs::remove("APPTS.DIA");
         mkfifo("APPTS.DIA", 0644);
       },
       {"recover", "APPTS"},
       "APPTS.DIA is a FIFO, not a regular file"},
      {"FIFO rebuilt",
       [this] {
         MakeAppts();
         fs::remove("APPTS.IX");
         mkfifo("APPTS.IX", 0644);
       },
       {"rebuild", "APPTS"},
       "APPTS.IX is a FIFO, not a regular file"},
      {"directory data file",
       [] { fs::create_directory("APPTS.DAT"); },
       {"stats", "APPTS"},
       "APPTS.DAT is a directory, not a regular file"},
      {"7-byte data file",
       [] { std::ofstream("NAMES.DAT") << "1234567"; },
       {"check", "NAMES"},
       "NAMES.DAT is damaged: it is shorter than its header (7 bytes of 21); it cannot be "
       "rebuilt and is left untouched"},
      {"7-byte data file rebuilt",
       [] { std::ofstream("NAMES.DAT") << "1234567"; },
       {"rebuild", "NAMES"},
       "NAMES.DAT is damaged: it is shorter than its header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the directory, so no case sees the files of the one before.
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    c.make();
    const auto before = Files();
    Outcome r = Calvdb(c.args);
    EXPECT_EQ(r.rc, 1);
    // check reports on standard output and the other commands on standard error, so both are
    // searched.
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_EQ(Files(), before);
  }
}

TEST_F(CalvdbTest, DamagedHeadersAndJournalsGetTheirRemedy) {
  MakeAppts();
  const auto good = Slurp("APPTS.DAT");
  auto patched = [&](size_t at, std::string bytes) {
    // Starts from the sound copy at each call, so one damage does not add to the last.
    std::string dat = good;
    dat.replace(at, bytes.size(), bytes);
    std::ofstream(fs::path("APPTS.DAT"), std::ios::binary | std::ios::trunc) << dat;
  };
  // A slot count of 2^32 - 1 must not pass the checker (no wrap).
  patched(8, std::string("\xFF\xFF\xFF\xFF", 4));
  Outcome r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("4294967295 slots"), std::string::npos) << r.out;
  // A cut-short data file is named as such, with the remedy.
  std::ofstream(fs::path("APPTS.DAT"), std::ios::binary | std::ios::trunc) << good.substr(0, 3 * 236 + 100);
  // The file now has 808 bytes. Record 3 starts at byte 708, so 100 of its 236 bytes are left.
  r = Calvdb({"stats", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err.rfind("calvdb: APPTS: APPTS.DAT is cut short (", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("'calvdb rebuild APPTS' keeps every record slot"), std::string::npos);
  // A header never written (record length 0) is rebuilt with the table's length.
  patched(12, std::string(4, '\0'));
  r = Calvdb({"rebuild", "APPTS"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // Just the last line is compared, as notices may come before the result.
  EXPECT_EQ(r.OutLines().back(), "APPTS: rebuilt, 3 records");
  // A random journal: recover points to rebuild, which repairs the table.
  std::ofstream(fs::path("APPTS.DIA"), std::ios::binary) << std::string("\x07\x55\x55\x01\x02", 5);
  r = Calvdb({"recover", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("run 'calvdb rebuild APPTS'"), std::string::npos) << r.err;
  EXPECT_EQ(Calvdb({"rebuild", "APPTS"}).rc, 0);
  EXPECT_EQ(Calvdb({"check", "APPTS"}).rc, 0);
  // Keys missing after a recover: check says what repairs them.
  {
    std::fstream f("APPTS.DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(2 * 236 + ApptRecord::kDateOffset);
    // Changes the day of record 2 as in ARecordThatLostItsKeyIsNamed, but here the remedy on
    // standard error is checked.
    f.put('\x48');
  }
  r = Calvdb({"check", "APPTS"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("run 'calvdb rebuild APPTS' to build the index again"), std::string::npos);
}

TEST_F(CalvdbTest, ADamagedMergeMarkerIsSaidAndLosesNothing) {
  MakeAppts();
  fs::copy_file("APPTS.DAT", "APPTS.SAV");
  // With the index gone and a save file present, the directory looks like a rebuild that was cut.
  fs::remove("APPTS.IX");
  {
    std::fstream f("APPTS.SAV", std::ios::in | std::ios::out | std::ios::binary);
    // The length is given because the text has a zero byte in it, at which << would stop.
    f.write("CVMG\x00\xFF\xFF\xFF", 8);
  }
  Outcome r = Calvdb({"rebuild", "APPTS"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("the merge marker of APPTS.SAV is damaged"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("APPTS: rebuilt, 3 records"), std::string::npos) << r.out;
  // Three records and the header take under 1000 bytes, so the bound catches a data file grown far
  // beyond its records.
  EXPECT_LT(fs::file_size("APPTS.DAT"), 10000u);
  EXPECT_FALSE(fs::exists("APPTS.SAV"));
  EXPECT_EQ(Calvdb({"check", "APPTS"}).rc, 0);
}

// --text (and a terminal) get the report as readable text: no control
// bytes, no CR, CP437 as UTF-8; --plain keeps the bytes as the planner
// prints them.
TEST_F(CalvdbTest, ReportsAsReadableText) {
  MakeAppts();
  // A fixed working date that holds the three appointments, so the report does not depend on
  // today.
  const std::vector<std::string> weekly = {"report", "weekly", "--working-date", "01/01/92"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = weekly;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  Outcome plain = Calvdb(with({"--plain"}));
  ASSERT_EQ(plain.rc, 0) << plain.err;
  EXPECT_NE(plain.out.find("\r\n"), std::string::npos);
  Outcome text = Calvdb(with({"--text"}));
  ASSERT_EQ(text.rc, 0) << text.err;
  EXPECT_EQ(text.out.find('\r'), std::string::npos);
  EXPECT_EQ(text.out.find('\x1B'), std::string::npos);
  // Read as unsigned, the bytes of UTF-8 characters are 80 hex and above and pass. As plain char
  // they could be negative and fail.
  for (unsigned char c : text.out) EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << int(c);
  bool high = false;
  for (unsigned char c : plain.out) high = high || c >= 0x80;
  if (high) {
    EXPECT_NE(text.out, plain.out);
  }
  ASSERT_EQ(Calvdb(with({"--text", "-o", io_ / "weekly.txt"})).rc, 0);
  // Writing to a file must give the same bytes as standard output.
  EXPECT_EQ(Slurp(io_ / "weekly.txt"), text.out);
  EXPECT_EQ(Calvdb(with({"--text", "-o", "PRN"})).rc, 2);
  Outcome help = Calvdb({"report", "--help"});
  EXPECT_NE(help.out.find("--text"), std::string::npos);
  EXPECT_NE(help.out.find("before the\nreport date list the work log"), std::string::npos) << help.out;
}

// A rebuild that finds another at work (its save file locked) waits for it
// and then finds nothing left to do.
TEST_F(CalvdbTest, ASecondRebuildWaitsForTheFirst) {
  MakeAppts();
  fs::copy_file("APPTS.DAT", "APPTS.SAV");
  const int save_fd = open("APPTS.SAV", O_RDONLY);
  // The test plays the first rebuild by holding the lock on the save file.
  ASSERT_EQ(flock(save_fd, LOCK_EX), 0);
  std::string out_path = io_ / "out";
  const pid_t pid = fork();
  if (pid == 0) {
    // The lock belongs to the open file, which fork shares. If the child kept this descriptor
    // through execl, the close in the parent would not release the lock and the program would wait
    // for itself.
    close(save_fd);
    const int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    alarm(60);
    execl(CALVDB_PATH, CALVDB_PATH, "rebuild", "APPTS", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Time for the program to reach the lock. The first line of its output confirms that it had to
  // wait.
  usleep(300000);
  // The file goes before the lock does, so that the program finds it gone when its wait ends.
  fs::remove("APPTS.SAV");  // as the first rebuild does once the records are copied
  close(save_fd);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Outcome::Lines(Slurp(out_path)),
            (std::vector<std::string>{"APPTS: another program is rebuilding the table; waiting for it",
                                      "APPTS: rebuilt by the other program, 3 records; nothing left to do"}));
}

TEST_F(CalvdbTest, HelpOfEveryCommandAndPlainMessages) {
  for (const char* c : {"check", "dump", "stats", "recover", "rebuild"}) {
    Outcome r = Calvdb({c, "--help"});
    EXPECT_EQ(r.rc, 0) << c;
    // Help is given in a directory without tables, because Main skips its directory check when
    // --help is among the arguments.
    EXPECT_EQ(r.out.rfind(std::string("Usage: calvdb ") + c, 0), 0u) << c << r.out << r.err;
  }
  // Control bytes of a table name never reach the terminal raw.
  Outcome r = Calvdb({"check", "\x1B[31mX"});
  EXPECT_EQ(r.rc, 2);
  // The escape byte is spelled out as text, so a name cannot send control sequences to the
  // terminal.
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
  EXPECT_NE(r.err.find("\\x1B[31mX"), std::string::npos) << r.err;
  // A report reads; in a directory without tables it creates none.
  r = Calvdb({"report", "daily"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err.rfind("calvdb: no tables in this directory", 0), 0u) << r.err;
  EXPECT_TRUE(Files().empty());
  // Help written to a full device is a failure.
  const pid_t pid = fork();
  if (pid == 0) {
    // Writes to this device fail as on a full disk. The program has to flush and test its output
    // before it exits, or the lost text would go unnoticed.
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, 1);
    execl(CALVDB_PATH, CALVDB_PATH, "--help", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace
}  // namespace calvora
