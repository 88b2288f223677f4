/*
 * Exercises the layer that opens the planner's tables, keeps records and keys in step and gives
 * out record stamps, with real table files and the fixture's ui_ collecting messages. Tables are
 * opened by OpenTable or a TableFrame and changed through InsertWithKeys, RemoveWithKeys or
 * MoveWithKeys; the store, CheckTable and AuditKeys then tell whether the result agrees. A stamp
 * counts as used once a record carrying it is stored. Faults are staged before an open, by
 * removing, renaming or blocking files or by failing a file operation.
 */
#include "records/data_set.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "records/appt_record.h"
#include "records/key_audit.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"
#include "records/table_frame.h"
#include "records/todo_record.h"
#include "store/table_check.h"

namespace calvora {
namespace {

using namespace std::string_literals;
constexpr DayNumber kDay = 143175;  // 1 January 1992

class DataSetTest : public TableFixture {
 protected:
  // Stores n appointments in APPTS and closes it again.
  void StoreAppts(int n) {
    TableHandle h = nullptr;
    ASSERT_TRUE(OpenTable(TableId::Appts, h).ok());
    for (int i = 0; i < n; ++i) {
      // Stamps are one second apart and start times one hour apart: n = 3 gives seconds 0, 1, 2
      // and starts 0, 3600, 7200. The distinct stamps keep key 1 free of duplicates.
      ApptRecord r = ApptRecord::Blank("CMP" + DateSortKey(kDay) + TimeSortKey(i));
      r.SetDate(kDay);
      r.SetStartTime(3600 * i);
      uint32_t no = 0;
      ASSERT_TRUE(InsertWithKeys(h, TableId::Appts, r.bytes(), no).ok());
    }
    ASSERT_TRUE(StoreCloseTable(h).ok());
  }
  // The open table is sound and holds `live` records, all with their keys.
  void ExpectSound(TableHandle h, TableId id, uint32_t live) {
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // fault lines. The file structure is checked first because AuditKeys relies on it.
    EXPECT_EQ(CheckTable(h), std::vector<std::string>{});
    uint32_t counted = 0;
    EXPECT_EQ(AuditKeys(h, id, counted), std::vector<std::string>{});
    EXPECT_EQ(counted, live);
  }
};

TEST_F(DataSetTest, OpenCreatesEveryMissingTableEmpty) {
  for (TableId id : kAllTables) {
    SCOPED_TRACE(TableName(id));
    TableHandle h = nullptr;
    ASSERT_TRUE(OpenTable(id, h).ok());
    EXPECT_TRUE(CheckTableOpen(h));
    EXPECT_EQ(StoreLiveCount(h), 0u);
    EXPECT_EQ(StoreKeyCount(h), TableDefOf(id).key_count);
    ASSERT_TRUE(StoreCloseTable(h).ok());
    std::string name = TableName(id);
    EXPECT_EQ(SizeOf(name + ".DAT"), TableDefOf(id).record_length);
    EXPECT_TRUE(Exists(name + ".IX"));
    EXPECT_EQ(SizeOf(name + ".DIA"), 1u);
  }
  EXPECT_TRUE(ui_.warnings.empty());
  EXPECT_TRUE(ui_.not_open.empty());
}

TEST_F(DataSetTest, MissingIndexIsRebuiltAfterTheWarning) {
  StoreAppts(3);
  std::filesystem::remove("APPTS.IX");
  TableHandle h = nullptr;
  ASSERT_TRUE(OpenTable(TableId::Appts, h).ok());
  // The literal is split because a hex escape takes in as many hex digits as follow: joined, \x03
  // and the A of APPTS would be read as one escape.
  EXPECT_EQ(ui_.warnings, std::vector<std::string>{"\x03Will Rebuild index file for \r\x03"
                                                   "APPTS"});
  ExpectSound(h, TableId::Appts, 3);
  StoreCloseTable(h);
}

TEST_F(DataSetTest, SaveFileOfAnInterruptedRebuildIsBroughtBack) {
  StoreAppts(2);
  // What a rebuild leaves when it ends right after setting the data aside.
  std::filesystem::rename("APPTS.DAT", "APPTS.SAV");
  // With neither .DAT nor .IX present the table looks like one never created; the .SAV file is
  // what must keep OpenTable from making an empty one.
  std::filesystem::remove("APPTS.IX");
  TableHandle h = nullptr;
  ASSERT_TRUE(OpenTable(TableId::Appts, h).ok());
  EXPECT_EQ(ui_.warnings.size(), 1u);
  ExpectSound(h, TableId::Appts, 2);
  StoreCloseTable(h);
  EXPECT_FALSE(Exists("APPTS.SAV"));
}

TEST_F(DataSetTest, AFailedRebuildIsReportedAndLosesNoRecord) {
  StoreAppts(2);
  std::filesystem::remove("APPTS.IX");
  FaultReset();
  FaultFailNth(FileOp::Create, 1, ENOSPC);  // the rebuild cannot create the new files
  TableHandle h = nullptr;
  StoreStatus s = OpenTable(TableId::Appts, h);
  FaultReset();
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.code(), kErrNeedsRebuild);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(ui_.warnings.size(), 1u);
  // The next use finishes the rebuild from what the first one set aside.
  ASSERT_TRUE(OpenTable(TableId::Appts, h).ok());
  ExpectSound(h, TableId::Appts, 2);
  StoreCloseTable(h);
}

TEST_F(DataSetTest, OtherOpenFailuresAreReturnedAndReportedAsNotOpen) {
  std::filesystem::create_directory("NAMES.DAT");  // opening it fails, not as "missing"
  TableHandle h = nullptr;
  StoreStatus s = OpenTable(TableId::Names, h);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.code(), kErrFileNotFound);
  EXPECT_EQ(StoreError, s.code());
  EXPECT_EQ(h, nullptr);
  EXPECT_FALSE(CheckTableOpen(h));
  // The lists are compared whole: OpenTable and CheckTableOpen together give one message, and its
  // reason is the status of the open that failed.
  EXPECT_EQ(ui_.not_open, std::vector<std::string>{"Requested file is not open"});
  EXPECT_EQ(ui_.reasons, std::vector<StoreStatus>{s});
  EXPECT_TRUE(ui_.warnings.empty());

  TableFrame frame(TableId::Names);
  EXPECT_FALSE(frame.ok());
  EXPECT_EQ(frame.status(), s);
}

TEST_F(DataSetTest, FrameClosesItsTable) {
  TableHandle seen = nullptr;
  {
    TableFrame frame(TableId::Todo);
    ASSERT_TRUE(frame.ok());
    seen = frame.handle();
    EXPECT_TRUE(StoreIsOpen(seen));
  }
  EXPECT_FALSE(StoreIsOpen(seen));
}

TEST_F(DataSetTest, StampsNeverRepeatWithinTheTables) {
  TableFrame todo(TableId::Todo);
  TableFrame done(TableId::Done);
  ASSERT_TRUE(todo.ok() && done.ok());
  std::vector<TableHandle> both = {todo.handle(), done.handle()};
  // Takes a stamp free in both tables and uses it up by storing a record in `into`, so the outcome
  // of each call depends on the calls before it.
  auto take = [&](DayNumber d, DaySeconds t, TableHandle into) {
    std::string stamp;
    EXPECT_TRUE(NewRecordStampAt(d, t, both, stamp).ok());
    TodoRecord r = TodoRecord::Blank(stamp);
    uint32_t no = 0;
    EXPECT_TRUE(
        InsertWithKeys(into, into == todo.handle() ? TableId::Todo : TableId::Done, r.bytes(), no).ok());
    return stamp;
  };
  const std::string day = DateSortKey(kDay);
  // 34200 is 0x8598, stored with the high byte first so that byte order is time order. The s
  // suffix keeps the zero bytes, which would end a plain C string.
  EXPECT_EQ(take(kDay, 34200, todo.handle()), "CMP" + day + "\x00\x00\x85\x98"s);
  // The same second again, taken in TODO, then in DONE: the next free seconds.
  EXPECT_EQ(take(kDay, 34200, done.handle()), "CMP" + day + "\x00\x00\x85\x99"s);
  EXPECT_EQ(take(kDay, 34200, todo.handle()), "CMP" + day + "\x00\x00\x85\x9A"s);
  // The last second of a day, taken: the first second of the next day.
  EXPECT_EQ(take(kDay, 86399, todo.handle()), "CMP" + day + TimeSortKey(86399));
  EXPECT_EQ(take(kDay, 86399, todo.handle()), "CMP" + DateSortKey(kDay + 1) + TimeSortKey(0));
  EXPECT_TRUE(StoreOK);

  std::string now;
  ASSERT_TRUE(NewRecordStamp(now, {todo.handle()}).ok());
  EXPECT_EQ(now.size(), 11u);
  EXPECT_EQ(now.substr(0, 3), "CMP");
}

// Stores a thing to do under each stamp moment of [first, first + n) in the
// open table `id`.
void FillStamps(TableHandle h, TableId id, StampMoment first, int n) {
  for (int i = 0; i < n; ++i) {
    TodoRecord r = TodoRecord::Blank(StampTextOf(first + i));
    r.SetDone(id == TableId::Done);
    uint32_t no = 0;
    ASSERT_TRUE(InsertWithKeys(h, id, r.bytes(), no).ok());
  }
}

TEST_F(DataSetTest, TheStampRuleSkipsARunOfTakenStampsToItsEnd) {
  TableFrame todo(TableId::Todo);
  TableFrame done(TableId::Done);
  ASSERT_TRUE(todo.ok() && done.ok());
  // 86300 is 100 seconds before midnight, so the 500 moments take the last 100 seconds of kDay and
  // the first 400 of the next day; the first free one is second 400 there.
  const StampMoment from = StampMomentOf(kDay, 86300);
  // A run across midnight, half in each table: the first free moment is
  // after its end, for every start inside it.
  FillStamps(todo.handle(), TableId::Todo, from, 200);
  FillStamps(done.handle(), TableId::Done, from + 200, 300);
  std::vector<TableHandle> both = {todo.handle(), done.handle()};
  for (StampMoment start : {from, from + 1, from + 199, from + 200, from + 498, from + 499}) {
    std::string stamp;
    StampMoment taken = 0;
    ASSERT_TRUE(NewRecordStampFrom(start, both, stamp, taken).ok());
    EXPECT_EQ(taken, from + 500) << start - from;
    EXPECT_EQ(stamp, StampTextOf(from + 500));
  }
  // Before the run, and after it, the moment itself.
  std::string stamp;
  StampMoment taken = 0;
  ASSERT_TRUE(NewRecordStampFrom(from - 1, both, stamp, taken).ok());
  EXPECT_EQ(taken, from - 1);
  // TODO alone: its own part of the run ends at 200.
  std::vector<TableHandle> one = {todo.handle()};
  // from + 200 is taken in DONE, yet it is the right answer here, because only the tables handed
  // in are looked at.
  ASSERT_TRUE(NewRecordStampFrom(from + 5, one, stamp, taken).ok());
  EXPECT_EQ(taken, from + 200);
  EXPECT_EQ(StampTextOf(StampMomentOf(kDay, 86399) + 1), "CMP" + DateSortKey(kDay + 1) + TimeSortKey(0));
}

TEST_F(DataSetTest, TheStampRuleFindsAFreeStampInARunWithGaps) {
  TableFrame todo(TableId::Todo);
  ASSERT_TRUE(todo.ok());
  const StampMoment from = StampMomentOf(kDay, 100);
  FillStamps(todo.handle(), TableId::Todo, from, 20);
  FillStamps(todo.handle(), TableId::Todo, from + 21, 60);
  std::vector<TableHandle> one = {todo.handle()};
  for (int i = 0; i < 20; ++i) {
    std::string stamp;
    StampMoment taken = 0;
    ASSERT_TRUE(NewRecordStampFrom(from, one, stamp, taken).ok());
    // The check asks for a free moment not before the start, not for the earliest: an answer past
    // the gap at from + 20 is accepted.
    EXPECT_GE(taken, from);
    uint32_t no = 0;
    EXPECT_EQ(StoreLookupKey(todo.handle(), 1, no, stamp).code(), kErrLookupNotFound);
    FillStamps(todo.handle(), TableId::Todo, taken, 1);
  }
  ExpectSound(todo.handle(), TableId::Todo, 100);
}

// A thing to do whose fresh stamp is already in DONE (stamps given out ahead
// of the clock, as an import did) could never be marked done (10230).
TEST_F(DataSetTest, ANewThingToDoCanBeMarkedDoneWhenItsStampIsInDone) {
  const StampMoment now = StampMomentNow();
  {
    TableFrame done(TableId::Done);
    ASSERT_TRUE(done.ok());
    // Covers now - 5 to now + 394, so the clock may move on by several minutes before the stamp is
    // taken and still meet a stamp in DONE.
    FillStamps(done.handle(), TableId::Done, now - 5, 400);
  }
  TableFrame todo(TableId::Todo);
  ASSERT_TRUE(todo.ok());
  TodoRecord r;
  ASSERT_TRUE(NewBlankRecord(TableId::Todo, todo.handle(), r).ok());
  uint32_t no = 0;
  ASSERT_TRUE(InsertWithKeys(todo.handle(), TableId::Todo, r.bytes(), no).ok());
  TableFrame done(TableId::Done);
  ASSERT_TRUE(done.ok());
  TodoRecord marked = r;
  marked.SetDone(true);
  EXPECT_TRUE(MoveWithKeys(todo.handle(), TableId::Todo, done.handle(), TableId::Done, r.bytes(),
                           marked.bytes(), no)
                  .ok());
  ExpectSound(todo.handle(), TableId::Todo, 0);
  ExpectSound(done.handle(), TableId::Done, 401);
}

TEST_F(DataSetTest, ThingsToDoOfOneSecondComeOutInCreationOrder) {
  TableFrame todo(TableId::Todo);
  ASSERT_TRUE(todo.ok());
  std::vector<TableHandle> one = {todo.handle()};
  for (const char* item : {"first", "second", "third"}) {
    std::string stamp;
    // Each call asks for second 600 and gets 600, 601 and 602 in turn, since the earlier records
    // are stored by then.
    ASSERT_TRUE(NewRecordStampAt(kDay, 600, one, stamp).ok());
    TodoRecord r = TodoRecord::Blank(stamp);
    r.SetItem(item);
    uint32_t no = 0;
    ASSERT_TRUE(InsertWithKeys(todo.handle(), TableId::Todo, r.bytes(), no).ok());
  }
  std::vector<std::string> items;
  std::string text;
  uint32_t no = 0;
  ASSERT_TRUE(StoreResetCursor(todo.handle(), 1).ok());
  std::vector<uint8_t> buf(TodoRecord::kLength);
  // Key 1 is the stamp, so the cursor gives creation order. The loop ends on any failed step; a
  // stop too soon shows up as missing items.
  while (StoreStepCursor(todo.handle(), 1, no, text).ok()) {
    ASSERT_TRUE(StoreReadRecord(todo.handle(), no, buf).ok());
    TodoRecord r;
    r.Assign(buf);
    items.push_back(r.Item());
  }
  EXPECT_EQ(items, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(DataSetTest, AThingToDoMovesBetweenTodoAndDoneWithItsStamp) {
  TableFrame todo(TableId::Todo);
  TableFrame done(TableId::Done);
  ASSERT_TRUE(todo.ok() && done.ok());
  TodoRecord r;
  ASSERT_TRUE(NewBlankRecord({todo.handle(), done.handle()}, r).ok());
  EXPECT_EQ(r.Tag(), "CMP");
  r.SetItem("call back");
  uint32_t no = 0;
  ASSERT_TRUE(InsertWithKeys(todo.handle(), TableId::Todo, r.bytes(), no).ok());
  const std::string stamp = r.Stamp();
  struct Move {
    TableFrame& from;
    TableFrame& to;
    bool done;
  } moves[] = {{todo, done, true}, {done, todo, false}};
  for (const Move& m : moves) {
    // Removal comes before SetDone because it is given the record as it stands in the table;
    // afterwards the changed bytes go into the other.
    ASSERT_TRUE(RemoveWithKeys(m.from.handle(), m.from.id(), r.bytes()).ok());
    r.SetDone(m.done);
    ASSERT_TRUE(InsertWithKeys(m.to.handle(), m.to.id(), r.bytes(), no).ok());
    uint32_t found = 0;
    EXPECT_TRUE(StoreLookupKey(m.to.handle(), 1, found, stamp).ok());
    EXPECT_EQ(found, no);
    EXPECT_EQ(StoreLookupKey(m.from.handle(), 1, found, stamp).code(), kErrLookupNotFound);
  }
  ExpectSound(todo.handle(), TableId::Todo, 1);
  ExpectSound(done.handle(), TableId::Done, 0);
}

// A \r between letters becomes a space so that words do not run together, while \x03 leaves
// nothing behind.
TEST(PlainMessageLine, DropsBoxControlCharacters) {
  EXPECT_EQ(PlainMessageLine(RebuildWarningText("NAMES")), "Will Rebuild index file for NAMES");
  EXPECT_EQ(PlainMessageLine("a\rb"), "a b");
}

}  // namespace
}  // namespace calvora
