#include "records/cut_moves.h"

#include <gtest/gtest.h>

#include "records/data_set.h"
#include "records/key_audit.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"
#include "records/table_reader.h"
#include "records/todo_record.h"
#include "store/table_check.h"

namespace calvora {
namespace {

TodoRecord Todo(int n, bool done, const std::string& item) {
  TodoRecord r = TodoRecord::Blank("CMP" + DateSortKey(143175) + TimeSortKey(n));
  r.SetDone(done);
  r.SetItem(item);
  return r;
}

// TODO and DONE open for changes, as the to-do editor holds them.
class CutMovesTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    ASSERT_TRUE(OpenTable(TableId::Todo, todo_).ok());
    ASSERT_TRUE(OpenTable(TableId::Done, done_).ok());
  }
  // This runs even when an open in SetUp failed, so each handle is tested. The tables are closed
  // before the base class's TearDown.
  void TearDown() override {
    if (todo_) StoreCloseTable(todo_);
    if (done_) StoreCloseTable(done_);
    TableFixture::TearDown();
  }
  void Insert(TableHandle h, TableId id, const TodoRecord& r) {
    uint32_t n = 0;
    // A failed ASSERT_TRUE returns from Insert only; the test that called it goes on.
    ASSERT_TRUE(InsertWithKeys(h, id, r.bytes(), n).ok());
  }
  // The items of a table in key-1 order.
  std::vector<std::string> Items(TableHandle h) {
    std::vector<TodoRecord> rows;
    EXPECT_TRUE(ReadTable(h, 1, rows).ok());
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.Item());
    return out;
  }
  void ExpectSound(TableHandle h, TableId id) {
    uint32_t live = 0;
    // Both checks return their findings as texts, so an empty list is a pass and a failure prints
    // what was found.
    EXPECT_EQ(CheckTable(h), std::vector<std::string>{});
    EXPECT_EQ(AuditKeys(h, id, live), std::vector<std::string>{});
  }
  // A move cut after its first step: the thing is in both tables.
  void LeaveInBoth(const TodoRecord& open) {
    Insert(todo_, TableId::Todo, open);
    TodoRecord done = open;
    // Only the done flag changes, so both copies keep the same stamp and the same key 1.
    done.SetDone(true);
    Insert(done_, TableId::Done, done);
  }
  TableHandle todo_ = nullptr;
  TableHandle done_ = nullptr;
};

// Marking done again after a cut move completes it (it failed with 10230
// for ever before); the user's latest text is what DONE keeps.
TEST_F(CutMovesTest, AMoveOntoItsOwnStampCompletesIt) {
  TodoRecord open = Todo(1, false, "Order fuses");
  LeaveInBoth(open);
  TodoRecord again = open;
  again.SetDone(true);
  again.SetItem("Order fuses, 10 A");
  uint32_t n = 0;
  StoreStatus s = MoveWithKeys(todo_, TableId::Todo, done_, TableId::Done, open.bytes(), again.bytes(), n);
  ASSERT_TRUE(s.ok()) << s.code();
  EXPECT_EQ(Items(todo_), std::vector<std::string>{});
  EXPECT_EQ(Items(done_), std::vector<std::string>{"Order fuses, 10 A"});
  ExpectSound(todo_, TableId::Todo);
  ExpectSound(done_, TableId::Done);
}

// Source and target are the same table here, so a removal after the write would take away the
// record just written. n is 1 because the table holds only this record.
TEST_F(CutMovesTest, AMoveWithinOneTableRewritesInPlace) {
  TodoRecord open = Todo(1, false, "Before");
  Insert(todo_, TableId::Todo, open);
  TodoRecord edited = open;
  edited.SetItem("After");
  uint32_t n = 0;
  ASSERT_TRUE(MoveWithKeys(todo_, TableId::Todo, todo_, TableId::Todo, open.bytes(), edited.bytes(), n).ok());
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(Items(todo_), std::vector<std::string>{"After"});
  ExpectSound(todo_, TableId::Todo);
}

TEST_F(CutMovesTest, PairsAreNamedAndFinishedOutOfTheTableNamed) {
  LeaveInBoth(Todo(1, false, "one"));
  Insert(todo_, TableId::Todo, Todo(2, false, "only open"));
  LeaveInBoth(Todo(3, false, "three"));
  Insert(done_, TableId::Done, Todo(4, true, "only done"));
  std::vector<std::string> stamps;
  ASSERT_TRUE(StampsInBoth(todo_, done_, stamps).ok());
  EXPECT_EQ(stamps, (std::vector<std::string>{Todo(1, false, "").Stamp(), Todo(3, false, "").Stamp()}));
  std::vector<std::string> back;
  ASSERT_TRUE(StampsInBoth(done_, todo_, back).ok());
  // The search gives the same list from either side, since both walks go in stamp order.
  EXPECT_EQ(back, stamps);
  uint32_t removed = 0;
  ASSERT_TRUE(FinishCutMoves(todo_, TableId::Todo, done_, removed).ok());
  EXPECT_EQ(removed, 2u);
  EXPECT_EQ(Items(todo_), std::vector<std::string>{"only open"});
  EXPECT_EQ(Items(done_).size(), 3u);
  // With the copies gone the search finds no pair, and the old contents of stamps are cleared.
  ASSERT_TRUE(StampsInBoth(todo_, done_, stamps).ok());
  EXPECT_TRUE(stamps.empty());
  ExpectSound(todo_, TableId::Todo);
  EXPECT_EQ(PartnerTable(TableId::Todo), TableId::Done);
  EXPECT_EQ(PartnerTable(TableId::Done), TableId::Todo);
  EXPECT_EQ(PartnerTable(TableId::Names), TableId::Names);
}

}  // namespace
}  // namespace calvora
