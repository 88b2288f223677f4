/*
 * Checks how work entries are formatted as lines, listed by day and start time, and edited or
 * created through the dialog. The fixture cases store records in the DailyLog table, load a
 * WorkList from it, and read back either the item texts or the stored records. A script handed to
 * Answer before EditItem works the controls. The list shows a changed order or day only after
 * another LoadItems.
 */
#include "kinds/worklog_kind.h"

#include "kinds/kind_test_fixture.h"
#include "shell/date_time_lines.h"
#include "tui/input_line.h"
#include "tui/radio_buttons.h"

namespace calvora::kinds {
namespace {

DaySeconds At(int h, int m) { return SecondsOf(h, m, 0); }

class WorkTest : public testing::KindTest {
 protected:
  // The default day has to match the working date the tests run under, or the entry would not be
  // listed. Every call gives its record a new stamp, "CMP1", then "CMP2".
  DailyLogRecord Entry(DaySeconds start, DaySeconds end, const std::string& task,
                       DayNumber day = DayNumberOf(15, 1, 1992)) {
    DailyLogRecord r = DailyLogRecord::Blank("CMP" + std::to_string(++stamps_));
    r.SetDate(day);
    r.SetStartTime(start);
    r.SetEndTime(end);
    r.SetTask(task);
    return r;
  }
  int stamps_ = 0;
};

TEST(WorkLine, TaskThenTheTimesOnThe24HourClock) {
  DailyLogRecord r = DailyLogRecord::Blank("S");
  r.SetTask("Write the report");
  r.SetStartTime(At(13, 5));
  r.SetEndTime(At(14, 30));
  std::string line = WorkLine(r, 80);
  // 80 - 15 = 65 columns of task plus two times of 6 characters make 77, so the line ends 3 short
  // of the width.
  EXPECT_EQ(line.size(), 77u);
  EXPECT_EQ(line.substr(65), " 13:05-14:30");
  line = WorkLine(r, 60);
  EXPECT_EQ(line.substr(0, 45), std::string("Write the report") + std::string(29, ' '));
  EXPECT_EQ(line.substr(45), " 13:05-14:30");
  // The task is padded but not cut to 20 - 15 = 5 columns. Only the finished line is cut, so 16
  // characters of task leave room for " 13:".
  EXPECT_EQ(WorkLine(r, 20), "Write the report 13:");
}

TEST_F(WorkTest, EntriesMadeOutOfOrderAreListedInTimeOrderOfTheWorkingDay) {
  Store(TableId::DailyLog, Entry(At(14, 0), At(15, 0), "afternoon"));
  Store(TableId::DailyLog, Entry(At(8, 0), At(9, 0), "early"));
  Store(TableId::DailyLog, Entry(At(7, 0), At(8, 0), "other day", DayNumberOf(14, 1, 1992)));
  Store(TableId::DailyLog, Entry(At(10, 30), At(11, 0), "morning"));
  WorkList list;
  list.LoadItems();
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.ItemText(list.at(0), 30), "early" + std::string(10, ' ') + " 08:00-09:00");
  // A width below 15 leaves no padding, and the cut falls right after the task.
  EXPECT_EQ(list.ItemText(list.at(1), 7), "morning");
  EXPECT_EQ(list.ItemText(list.at(2), 9), "afternoon");
}

TEST_F(WorkTest, TheDialogShowsTimePicturesAndWritesWholeMinutes) {
  Store(TableId::DailyLog, Entry(At(9, 30), At(17, 5), "Design"));
  WorkList list;
  list.LoadItems();
  std::string date, started, finished;
  // 9 is neither choice, so reading 1 later proves that the script ran and took the value from the
  // control.
  uint16_t billable = 9;
  Answer([&] {
    date = Control<shell::DateInputLine>(0)->data;
    started = Control<shell::TimeInputLine>(0)->data;
    finished = Control<shell::TimeInputLine>(1)->data;
    billable = Control<tui::RadioButtons>(0)->value;
    Control<shell::TimeInputLine>(0)->setText("01:05 pm");
    Control<shell::TimeInputLine>(1)->setText("11:00 am");  // before the start: kept
    Control<tui::RadioButtons>(0)->value = 1;
  });
  list.EditItem(tui::Point(1, 1), list.at(0));
  EXPECT_EQ(date, "01/15/92");
  EXPECT_EQ(started, "09:30 am");
  EXPECT_EQ(finished, "05:05 pm");
  EXPECT_EQ(billable, 1) << "a blank record is not billable";
  std::vector<DailyLogRecord> stored = Records<DailyLogRecord>(TableId::DailyLog);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].StartTime(), At(13, 5));
  EXPECT_EQ(stored[0].EndTime(), At(11, 0));
  // Choice 1 is No, so the flag is stored inverted: 0 would make the entry billable.
  EXPECT_FALSE(stored[0].Billable());
  // After a re-read the entry moves to its place in the time order.
  Store(TableId::DailyLog, Entry(At(12, 0), At(12, 30), "lunch"));
  list.LoadItems();
  EXPECT_EQ(list.ItemText(list.at(0), 5), "lunch");
  EXPECT_EQ(list.ItemText(list.at(1), 6), "Design");
  ExpectSound(TableId::DailyLog);
}

// Billable here comes from the list's defaults, since a blank record is not billable. The start
// depends on the moment of the run, so only equality and whole minutes are checked.
TEST_F(WorkTest, ANewEntryConfirmedUntouchedKeepsEqualTimesAndIsBillable) {
  WorkList list;
  AnswerOk();
  std::unique_ptr<tui::Object> made = list.NewItem(tui::Point(1, 1));
  ASSERT_NE(made, nullptr);
  std::vector<DailyLogRecord> stored = Records<DailyLogRecord>(TableId::DailyLog);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].StartTime(), stored[0].EndTime());
  EXPECT_EQ(stored[0].StartTime() % 60, 0);
  EXPECT_TRUE(stored[0].Billable());
  EXPECT_EQ(stored[0].Date(), DayNumberOf(15, 1, 1992));
}

TEST_F(WorkTest, AnEntryMovedToAnotherDayLeavesTheListOnlyAtTheReRead) {
  Store(TableId::DailyLog, Entry(At(9, 0), At(10, 0), "Moved"));
  WorkList list;
  list.LoadItems();
  Answer([] { Control<shell::DateInputLine>(0)->setText("01/20/92"); });
  list.EditItem(tui::Point(1, 1), list.at(0));
  // The edit changes the record but not which items are loaded, so the entry stays until LoadItems
  // filters by day again.
  EXPECT_EQ(list.count(), 1);
  list.LoadItems();
  EXPECT_EQ(list.count(), 0);
  shell::SetWorkingDate(DayNumberOf(20, 1, 1992));
  list.LoadItems();
  EXPECT_EQ(list.count(), 1);
}

}  // namespace
}  // namespace calvora::kinds
