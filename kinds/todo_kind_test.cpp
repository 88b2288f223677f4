#include "kinds/todo_kind.h"

#include <cerrno>

#include "kinds/kind_test_fixture.h"
#include "platform/file_faults.h"
#include "records/project_record.h"
#include "shell/pick_list.h"
#include "tui/input_line.h"
#include "tui/radio_buttons.h"

namespace calvora::kinds {
namespace {

using ToDoTest = testing::KindTest;

// DayNumberOf takes day, month, year, so DayNumberOf(3, 2, 1992) is 3 February and shows as
// 02/03/92. Tests that store several things give each its own stamp, which also decides the order
// in the list.
TodoRecord Thing(const std::string& stamp, const std::string& item, DayNumber date, DayNumber due,
                 bool done = false) {
  TodoRecord r = TodoRecord::Blank(stamp);
  r.SetItem(item);
  r.SetDate(date);
  r.SetDueDate(due);
  r.SetDone(done);
  return r;
}

TEST(ToDoLine, ItemThenDueDateCutToTheWidth) {
  TodoRecord r = Thing("S1", "Call the bank", DayNumberOf(1, 1, 1992), DayNumberOf(3, 2, 1992));
  std::string line = ToDoLine(r, 80);
  // At width 80 the item is padded to 69 columns and the 8 of the date follow, 77 in all.
  EXPECT_EQ(line.size(), 77u);
  EXPECT_EQ(line.substr(69), "02/03/92");
  // The 13 characters of the item already run past the padding at this width, so the date follows
  // at once and the cut at 20 leaves 7 of its characters.
  EXPECT_EQ(ToDoLine(r, 20), "Call the bank02/03/9");
  r.SetItem(std::string(75, 'x'));
  EXPECT_EQ(ToDoLine(r, 80), std::string(75, 'x') + "02/03");
}

// A thing marked done keeps its line until the re-read, marked so, with the
// due date where it was.
TEST(ToDoLine, AThingMarkedDoneShowsTheMark) {
  TodoRecord r = Thing("S1", "Call the bank", DayNumberOf(1, 1, 1992), DayNumberOf(3, 2, 1992), true);
  std::string line = ToDoLine(r, 80);
  EXPECT_EQ(line.substr(69), "02/03/92");
  EXPECT_EQ(line.substr(62, 7), "[done] ");
  EXPECT_EQ(line.substr(0, 13), "Call the bank");
  r.SetItem(std::string(75, 'x'));
  // The mark takes the 7 columns before the date, so a long item is cut to 62 to make room: 62 + 7
  // + 8 = 77. Without the mark the same item stays whole and pushes the date to the right.
  EXPECT_EQ(ToDoLine(r, 80), std::string(62, 'x') + "[done] 02/03/92");
  EXPECT_EQ(ToDoLine(r, 10), std::string(10, 'x')) << "too narrow for the mark";
}

TEST_F(ToDoTest, NewThingIsDueTheNextDayAndCancelLeavesNothing) {
  struct Case {
    DayNumber working, due;
  };
  // The last two cases need a carry: 1992 is a leap year, so 29 February exists and is followed by
  // 1 March, and 31 December runs into the next year.
  const Case cases[] = {{DayNumberOf(10, 3, 1992), DayNumberOf(11, 3, 1992)},
                        {DayNumberOf(29, 2, 1992), DayNumberOf(1, 3, 1992)},
                        {DayNumberOf(31, 12, 1992), DayNumberOf(1, 1, 1993)}};
  for (const Case& c : cases) {
    shell::SetWorkingDate(c.working);
    ToDoList list;
    std::string due_shown;
    // The callback copies the due text while the dialog still exists. The false makes the answer a
    // cancel, so NewItem returns null and no record is written.
    Answer([&] { due_shown = Control<tui::InputLine>(1)->data; }, false);
    EXPECT_EQ(list.NewItem(tui::Point(1, 1)), nullptr);
    EXPECT_EQ(due_shown, FormatDate("mm/dd/yy", c.due));
    EXPECT_TRUE(Records<TodoRecord>(TableId::Todo).empty());
  }
}

TEST_F(ToDoTest, MarkedDoneMovesToDoneAndBackInOneUseOfBothTables) {
  ToDoList list;
  Answer([] { Control<tui::InputLine>(0)->setText("Water the plants"); });
  std::unique_ptr<tui::Object> made = list.NewItem(tui::Point(1, 1));
  ASSERT_NE(made, nullptr);
  // The list takes over the object below, but the object stays at the same address, so this
  // pointer serves both edits.
  auto* item = dynamic_cast<ToDoItem*>(made.get());
  list.insert(std::move(made));
  std::vector<TodoRecord> open = Records<TodoRecord>(TableId::Todo);
  ASSERT_EQ(open.size(), 1u);
  const TodoRecord first = open[0];
  EXPECT_FALSE(first.Done());

  // Done: Yes (choice 0).
  Answer([] { Control<tui::RadioButtons>(0)->value = 0; });
  list.EditItem(tui::Point(1, 1), item);
  EXPECT_TRUE(item->record.Done());
  EXPECT_TRUE(Records<TodoRecord>(TableId::Todo).empty());
  std::vector<TodoRecord> done = Records<TodoRecord>(TableId::Done);
  ASSERT_EQ(done.size(), 1u);
  // The stamp and both dates must survive the move: the row in DONE is the same thing, not a new
  // one made today.
  EXPECT_EQ(done[0].Stamp(), first.Stamp());
  EXPECT_EQ(done[0].Date(), first.Date());
  EXPECT_EQ(done[0].DueDate(), first.DueDate());
  EXPECT_EQ(list.count(), 1) << "the line stays until the list is read again";
  ExpectSound(TableId::Todo);
  ExpectSound(TableId::Done);

  // And back: Done No.
  Answer([] { Control<tui::RadioButtons>(0)->value = 1; });
  list.EditItem(tui::Point(1, 1), item);
  EXPECT_TRUE(Records<TodoRecord>(TableId::Done).empty());
  ASSERT_EQ(Records<TodoRecord>(TableId::Todo).size(), 1u);
  EXPECT_EQ(Records<TodoRecord>(TableId::Todo)[0], item->record);
  ExpectSound(TableId::Todo);
  ExpectSound(TableId::Done);
}

TEST_F(ToDoTest, DeletingAThingMarkedDoneRemovesItFromDone) {
  ToDoList list;
  Store(TableId::Todo, Thing("S1", "Paint", DayNumberOf(1, 1, 1992), DayNumberOf(2, 1, 1992)));
  list.LoadItems();
  ASSERT_EQ(list.count(), 1);
  Answer([] { Control<tui::RadioButtons>(0)->value = 0; });
  list.EditItem(tui::Point(1, 1), list.at(0));
  ASSERT_EQ(Records<TodoRecord>(TableId::Done).size(), 1u);
  list.RemoveItem(list.at(0));
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(Records<TodoRecord>(TableId::Done).empty());
  EXPECT_TRUE(Records<TodoRecord>(TableId::Todo).empty());
  ExpectSound(TableId::Done);
}

TEST_F(ToDoTest, ConfirmingWithoutAChangeWritesTheRecordAgain) {
  ToDoList list;
  Store(TableId::Todo, Thing("S1", "Paint", DayNumberOf(1, 1, 1992), DayNumberOf(2, 1, 1992)));
  list.LoadItems();
  // Copied before the edit, since EditItem works on the item's own record.
  TodoRecord before = dynamic_cast<ToDoItem*>(list.at(0))->record;
  AnswerOk();
  list.EditItem(tui::Point(1, 1), list.at(0));
  std::vector<TodoRecord> after = Records<TodoRecord>(TableId::Todo);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], before);
  ExpectSound(TableId::Todo);
}

TEST_F(ToDoTest, ListsOpenThingsOfEveryDateInOrderOfCreationSkippingOtherTags) {
  // CMP2 is stored first and also has the earlier Date, so neither storing order nor Date order
  // would put CMP1 on top. CMP3 is left out for its tag and CMP0 because it lies in DONE, which
  // leaves two lines.
  Store(TableId::Todo, Thing("CMP2", "second", DayNumberOf(1, 6, 1995), DayNumberOf(2, 6, 1995)));
  Store(TableId::Todo, Thing("CMP1", "first", DayNumberOf(9, 9, 1999), DayNumberOf(1, 1, 1990)));
  TodoRecord other = Thing("CMP3", "foreign", DayNumberOf(1, 1, 1992), DayNumberOf(1, 1, 1992));
  other.SetTag("XYZ");
  Store(TableId::Todo, other);
  Store(TableId::Done, Thing("CMP0", "done", DayNumberOf(1, 1, 1992), DayNumberOf(1, 1, 1992), true));
  ToDoList list;
  list.LoadItems();
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.ItemText(list.at(0), 255).substr(0, 5), "first");
  EXPECT_EQ(list.ItemText(list.at(1), 255).substr(0, 6), "second");
}

// A failing write at every point of the move: the thing to do stays in
// exactly one of the tables, whole, and both tables stay sound.
TEST_F(ToDoTest, AMoveThatFailsPartWayLosesNothing) {
  TodoRecord open = Thing("CMP1", "Keep me", DayNumberOf(1, 1, 1992), DayNumberOf(2, 1, 1992));
  Store(TableId::Todo, open);
  TodoRecord done = open;
  done.SetDone(true);
  bool moved = false;
  for (int n = 1; n < 200 && !moved; ++n) {
    FaultReset();
    FaultFailNth(FileOp::Write, n, ENOSPC);
    StoreStatus s = MoveToDo(open, done);
    // Read the count before the reset. The reset in turn comes before the tables are read, so that
    // the checks run without a fault set.
    bool fired = FaultCallCount(FileOp::Write) >= n;
    FaultReset();
    std::vector<TodoRecord> in_todo = Records<TodoRecord>(TableId::Todo);
    std::vector<TodoRecord> in_done = Records<TodoRecord>(TableId::Done);
    ASSERT_EQ(in_todo.size() + in_done.size(), 1u) << "write " << n;
    if (in_done.empty()) {
      EXPECT_EQ(in_todo[0], open) << "write " << n;
    } else {
      EXPECT_EQ(in_done[0], done) << "write " << n;
      moved = true;
    }
    ExpectSound(TableId::Todo);
    ExpectSound(TableId::Done);
    // Fewer than n writes took place, so no fault was met and the move must have succeeded. After
    // a fault the status is not checked, since the record may rightly be in either table.
    if (!fired) {
      EXPECT_TRUE(s.ok());
      EXPECT_TRUE(moved);
      break;
    }
    if (moved) break;
  }
  EXPECT_TRUE(moved);
}

TEST_F(ToDoTest, DialogShowsTheRecordAndTheFirstProjectWhenItsCodeIsGone) {
  {
    ProjectRecord p;
    p.SetCode("ALPHA");
    p.SetName("Alpha");
    Store(TableId::Projects, p);
    p.SetCode("BETA");
    Store(TableId::Projects, p);
  }
  TodoRecord r = Thing("S1", "Ship it", DayNumberOf(1, 1, 1992), DayNumberOf(4, 7, 1992));
  // No stored project has this code, so the pick list stands on its first entry, and OK writes
  // ALPHA over GONE.
  r.SetProject("GONE");
  Store(TableId::Todo, r);
  ToDoList list;
  list.LoadItems();
  std::string item, due, pick;
  // Neither choice has the value 9, so the check for 1 (No) cannot pass unless the callback ran.
  uint16_t done = 9;
  Answer([&] {
    item = Control<tui::InputLine>(0)->data;
    due = Control<tui::InputLine>(1)->data;
    pick = Control<shell::PickList>(0)->data;
    done = Control<tui::RadioButtons>(0)->value;
  });
  list.EditItem(tui::Point(1, 1), list.at(0));
  EXPECT_EQ(item, "Ship it");
  EXPECT_EQ(due, "07/04/92");
  EXPECT_EQ(pick.substr(0, 5), "ALPHA");
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Records<TodoRecord>(TableId::Todo)[0].Project(), "ALPHA") << "OK stores the first";
}

// A thing left in both TODO and DONE by a cut "mark done" is marked done
// again through its editor: the move completes (it failed with 10230, and
// every later attempt too).
TEST_F(ToDoTest, MarkingDoneAThingLeftInBothCompletesTheMove) {
  TodoRecord open = Thing("CMP1", "Left in both", DayNumberOf(1, 1, 1992), DayNumberOf(2, 1, 1992));
  Store(TableId::Todo, open);
  TodoRecord done = open;
  done.SetDone(true);
  Store(TableId::Done, done);
  ToDoList list;
  list.LoadItems();
  ASSERT_EQ(list.count(), 1);
  bool box_seen = false;
  Answer([&] { Control<tui::RadioButtons>(0)->press(0); });
  // Queued behind the editor's answer: an error box opened after it would be the top view when
  // this call runs, and box_seen would be set.
  screen.pushCall([&] { box_seen |= tui::Group::theTopView != nullptr; });
  list.EditItem(tui::Point(1, 1), list.at(0));
  EXPECT_FALSE(box_seen);
  EXPECT_TRUE(Records<TodoRecord>(TableId::Todo).empty());
  ASSERT_EQ(Records<TodoRecord>(TableId::Done).size(), 1u);
  EXPECT_TRUE(Records<TodoRecord>(TableId::Done)[0].Done());
  ExpectSound(TableId::Todo);
  ExpectSound(TableId::Done);
}

// A confirmed edit with nothing touched gives back what was stored: a due
// date outside the two-digit year window keeps its century, an Item longer
// than the field shows (an import can store 255) stays whole.
TEST_F(ToDoTest, AnUntouchedEditGivesBackEveryStoredField) {
  struct Case {
    DayNumber due;
    std::string item;
  };
  // The field shows two digits of the year, so 06/01/50 cannot tell 2050 from 1950; the century
  // has to come from the stored date. The third item has 219 characters.
  const Case cases[] = {{DayNumberOf(1, 6, 2050), "Plan the 2050 move"},
                        {DayNumberOf(1, 6, 1930), "Old entry"},
                        {DayNumberOf(2, 1, 1992), std::string(200, 'i') + " long imported text"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.substr(0, 20));
    // Rows of earlier cases stay in the table. Rising stamps (CMPkeep0, CMPkeep1, CMPkeep2) put
    // the newest last, which is why the last line is edited and the last row checked.
    TodoRecord r = Thing("CMPkeep" + std::to_string(n++), c.item, DayNumberOf(1, 1, 1992), c.due);
    Store(TableId::Todo, r);
    ToDoList list;
    list.LoadItems();
    AnswerOk();
    list.EditItem(tui::Point(1, 1), list.at(list.count() - 1));
    std::vector<TodoRecord> rows = Records<TodoRecord>(TableId::Todo);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().DueDate(), c.due);
    EXPECT_EQ(rows.back().Item(), c.item);
  }
  // A changed Item is what the field holds, and a typed date is read as typed.
  TodoRecord r = Thing("CMPtyped", std::string(100, 'x'), DayNumberOf(1, 1, 1992), DayNumberOf(1, 6, 2050));
  Store(TableId::Todo, r);
  ToDoList list;
  list.LoadItems();
  Answer([] {
    Control<tui::InputLine>(0)->setText("short now");
    // The stored date shows as 06/01/50, so this text is a change of one day, and its century
    // comes from ParseDate instead of the stored date.
    Control<tui::InputLine>(1)->setText("06/02/50");
  });
  list.EditItem(tui::Point(1, 1), list.at(list.count() - 1));
  TodoRecord back = Records<TodoRecord>(TableId::Todo).back();
  EXPECT_EQ(back.Item(), "short now");
  EXPECT_EQ(back.DueDate(), ParseDate("mm/dd/yy", "06/02/50"));
}

}  // namespace
}  // namespace calvora::kinds
