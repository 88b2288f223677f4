/*
 * Runs the appointment list window and the day window together on a test desktop, over real
 * tables. Most tests store records first, open the windows and then compare the slot texts, which
 * show what the list window answered, with the list and the table. Edits are driven by answers
 * queued before the call that opens the dialog, since that call returns only when the dialog is
 * done. The first tests need no desktop and check line text, entry times and window bounds.
 */
#include "kinds/appt_kind.h"

#include "kinds/kind_test_fixture.h"
#include "kinds/new_entry_time.h"
#include "kinds/time_window.h"
#include "shell/commands.h"
#include "shell/date_time_lines.h"
#include "shell/help_contexts.h"
#include "tui/commands.h"
#include "tui/input_line.h"
#include "tui/list_viewer.h"
#include "tui/message_box.h"

namespace calvora::kinds {
namespace {

DaySeconds At(int h, int m) { return SecondsOf(h, m, 0); }

// Both appointment windows on the desktop, over the tables of the test.
class ApptTest : public testing::KindTest {
 protected:
  // Each record gets its own stamp, "CMP1", "CMP2" and so on. The default day is the one the tests
  // expect as working date; another day keeps the record out of the list.
  ApptRecord Appt(DaySeconds start, DaySeconds end, const std::string& topic,
                  DayNumber day = DayNumberOf(15, 1, 1992)) {
    ApptRecord r = ApptRecord::Blank("CMP" + std::to_string(++stamps_));
    r.SetDate(day);
    r.SetStartTime(start);
    r.SetEndTime(end);
    r.SetTopic(topic);
    return r;
  }
  // Without the list window `appts` stays null, so ListCount must not be called then. The pointers
  // only refer to the windows, which are handed over to the application.
  void OpenWindows(bool list_window = true) {
    if (list_window) {
      appts = dynamic_cast<ApptWindow*>(app->insertWindow(MakeApptWindow()));
      ASSERT_NE(appts, nullptr);
      appts->Reload();
    }
    day = dynamic_cast<TimeWindow*>(app->insertWindow(MakeTimeWindow()));
    ASSERT_NE(day, nullptr);
    day->Reload();
  }
  TimeSlotList& Slots() { return *dynamic_cast<TimeSlotList*>(day->list()); }
  // Gives nullptr for a time at which no slot begins, such as 09:10, so tests must ask for quarter
  // hours within the day.
  TimeSlotItem* SlotAt(DaySeconds t) {
    for (int i = 0; i < Slots().count(); ++i) {
      auto* s = dynamic_cast<TimeSlotItem*>(Slots().at(i));
      if (s->time == t) return s;
    }
    return nullptr;
  }
  // The text is made anew at each call and so reflects the list window's present state, without
  // waiting for a redraw.
  std::string SlotText(DaySeconds t, int width = 40) { return Slots().ItemText(SlotAt(t), width); }
  // The topic is given only for the slot in which the appointment starts; later slots that it
  // covers carry the two mark characters alone.
  static std::string Marked(const std::string& time, const std::string& topic = "") {
    return time + "\xB2\xB2" + (topic.empty() ? "" : " " + topic);
  }
  int ListCount() { return appts->list()->count(); }

  ApptWindow* appts = nullptr;
  TimeWindow* day = nullptr;
  int stamps_ = 0;
};

TEST(ApptLine, StartTimeThenTopicOrTheTopicAloneWhenNarrow) {
  ApptRecord r = ApptRecord::Blank("S");
  r.SetStartTime(SecondsOf(9, 30, 0));
  r.SetTopic("Dentist appointment");
  EXPECT_EQ(ApptLine(r, 80), "09:30 am Dentist appointment");
  // Of 15 columns the time takes 9, which leaves 6 for "Dentis"; at 9 columns the time is dropped
  // and the topic gets them all.
  EXPECT_EQ(ApptLine(r, 15), "09:30 am Dentis");
  EXPECT_EQ(ApptLine(r, 10), "09:30 am D");
  EXPECT_EQ(ApptLine(r, 9), "Dentist a");
  EXPECT_EQ(ApptLine(r, 0), "");
}

TEST(NewEntryTime, NeverOnAFullMinuteSoOkAlwaysKeepsANewEntry) {
  EXPECT_EQ(OffTheMinute(SecondsOf(9, 30, 0)), SecondsOf(9, 30, 1));
  // A time with seconds is left alone; a full minute moves on by one second, which at 23:59:00
  // still stays within the day.
  EXPECT_EQ(OffTheMinute(SecondsOf(9, 30, 17)), SecondsOf(9, 30, 17));
  EXPECT_EQ(OffTheMinute(0), 1);
  EXPECT_EQ(OffTheMinute(SecondsOf(23, 59, 0)), SecondsOf(23, 59, 1));
  EXPECT_NE(NewEntryTime() % 60, 0);
}

TEST(ApptWindows, SideBySideOnAn80By25Screen) {
  std::unique_ptr<tui::View> list = MakeApptWindow();
  std::unique_ptr<tui::View> day = MakeTimeWindow();
  tui::Rect l = list->getBounds(), d = day->getBounds();
  const tui::Rect desk(0, 0, 80, 23);
  for (const tui::Rect& r : {l, d}) {
    EXPECT_TRUE(r.a.x >= desk.a.x && r.a.y >= desk.a.y && r.b.x <= desk.b.x && r.b.y <= desk.b.y);
    EXPECT_GE(r.b.x - r.a.x - 18, 20) << "room for the lines";
  }
  // Right edges are exclusive, so equal values mean that the windows touch without sharing a
  // column.
  EXPECT_LE(l.b.x, d.a.x) << "the day window does not cover the list window";
  EXPECT_EQ(list->helpCtx, shell::hcApptWindow);
  EXPECT_EQ(day->helpCtx, shell::hcTimeWindow);
}

TEST_F(ApptTest, TheDefaultDayHas57SlotsAndBareTimesWithoutAListWindow) {
  // The record is in the table and on the working date, yet its slots stay bare, because marks
  // come from the list window and not from the table.
  Store(TableId::Appts, Appt(At(9, 0), At(10, 0), "Hidden"));
  OpenWindows(false);
  // From 06:00 to 20:00 are 14 hours of 4 slots, 56 in all, and the slot at 20:00 itself makes 57.
  ASSERT_EQ(Slots().count(), 57);
  EXPECT_EQ(Slots().ItemText(Slots().at(0), 40), "06:00 am ");
  EXPECT_EQ(Slots().ItemText(Slots().at(56), 40), "08:00 pm ");
  EXPECT_EQ(SlotText(At(9, 0)), "09:00 am ");
  // Add, edit and delete do nothing without the list window.
  EXPECT_EQ(Slots().NewItem(tui::Point(1, 1)), nullptr);
  Slots().EditItem(tui::Point(1, 1), SlotAt(At(9, 0)));
  EXPECT_EQ(Slots().RemoveItem(SlotAt(At(9, 0))), nullptr);
  EXPECT_EQ(Slots().count(), 57);
  EXPECT_EQ(Records<ApptRecord>(TableId::Appts).size(), 1u);
}

TEST_F(ApptTest, MarksAndTopicsFollowTheCoveringAppointments) {
  Store(TableId::Appts, Appt(At(9, 0), At(10, 0), "Review"));
  Store(TableId::Appts, Appt(At(9, 10), At(9, 20), "Short"));
  Store(TableId::Appts, Appt(At(12, 0), At(12, 0), "Instant"));
  Store(TableId::Appts, Appt(At(14, 0), At(15, 0), "First"));
  Store(TableId::Appts, Appt(At(14, 30), At(15, 30), "Second"));
  Store(TableId::Appts, Appt(At(19, 30), At(21, 0), "Late"));
  // Listed like the others but covering no slot, since no time is both at or after 23:00 and
  // before 01:00.
  Store(TableId::Appts, Appt(At(23, 0), At(1, 0), "Backwards"));
  Store(TableId::Appts, Appt(At(9, 0), At(17, 0), "Other day", DayNumberOf(16, 1, 1992)));
  OpenWindows();
  // Eight records are stored; the one on the 16th is not read.
  ASSERT_EQ(ListCount(), 7);
  struct Case {
    DaySeconds slot;
    std::string text;
  };
  const Case cases[] = {
      {At(8, 45), "08:45 am "},
      {At(9, 0), Marked("09:00 am ", "Review")},
      {At(9, 15), Marked("09:15 am ")},  // Short covers it, starts in 9:00
      {At(9, 30), Marked("09:30 am ")},
      {At(9, 45), Marked("09:45 am ")},
      {At(10, 0), "10:00 am "},
      {At(12, 0), "12:00 pm "},  // equal start and end cover nothing
      {At(14, 0), Marked("02:00 pm ", "First")},
      {At(14, 15), Marked("02:15 pm ")},
      {At(14, 30), Marked("02:30 pm ", "Second")},  // the later one wins
      {At(15, 0), Marked("03:00 pm ")},
      {At(15, 15), Marked("03:15 pm ")},
      {At(15, 30), "03:30 pm "},
      {At(19, 30), Marked("07:30 pm ", "Late")},
      {At(20, 0), Marked("08:00 pm ")},  // past the day's end: up to the last slot
  };
  for (const Case& c : cases) EXPECT_EQ(SlotText(c.slot), c.text) << c.slot;
  // Nine columns of time, two marks and a space leave three for the topic; at width 10 there is
  // room for a single mark.
  EXPECT_EQ(SlotText(At(9, 0), 15), Marked("09:00 am ", "Rev"));
  EXPECT_EQ(SlotText(At(9, 0), 10), "09:00 am \xB2");
  // The list window shows the instant one under its start time.
  EXPECT_EQ(appts->list()->ItemText(appts->list()->items().at(2), 30), "12:00 pm Instant");
  // And the day window draws its marks.
  app->flush();
  int x = 0, y = 0;
  ASSERT_TRUE(screen.find("09:00 am \xB2\xB2 Review", &x, &y));
  // The list window takes columns 0 to 39, so a hit from 40 on lies in the day window.
  EXPECT_GE(x, 40);
}

TEST_F(ApptTest, AddEditAndDeleteThroughTheDayWindowReachTheListWindow) {
  OpenWindows();
  ASSERT_EQ(ListCount(), 0);
  // Add: the list window runs its own editor.
  Answer([] {
    // The time lines are counted by themselves, so 0 is the start and 1 the end. Among the input
    // lines in general, 5 is the topic, its place in the dialog counted from the date at 0.
    Control<shell::TimeInputLine>(0)->setText("10:00 am");
    Control<shell::TimeInputLine>(1)->setText("11:00 am");
    Control<tui::InputLine>(5)->setText("Budget meeting");
  });
  // The new appointment goes into the list window's list. The day window gets no item to insert,
  // so its 57 slots stay as they are.
  EXPECT_EQ(Slots().NewItem(tui::Point(1, 1)), nullptr);
  EXPECT_EQ(Slots().count(), 57);
  ASSERT_EQ(ListCount(), 1);
  EXPECT_EQ(SlotText(At(10, 0)), Marked("10:00 am ", "Budget meeting"));
  EXPECT_EQ(SlotText(At(10, 45)), Marked("10:45 am "));

  // Edit from a slot the appointment covers.
  Answer([] { Control<tui::InputLine>(5)->setText("Budget review"); });
  // The slot at 10:30 lies inside 10:00-11:00, which shows that an edit need not come from the
  // slot where the appointment starts.
  Slots().EditItem(tui::Point(1, 1), SlotAt(At(10, 30)));
  std::vector<ApptRecord> stored = Records<ApptRecord>(TableId::Appts);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Topic(), "Budget review");
  EXPECT_EQ(SlotText(At(10, 0)), Marked("10:00 am ", "Budget review"));

  // Edit and delete on a free slot do nothing.
  Slots().EditItem(tui::Point(1, 1), SlotAt(At(13, 0)));
  Slots().RemoveItem(SlotAt(At(13, 0)));
  EXPECT_EQ(ListCount(), 1);

  // Delete through the day window's own button, confirmed.
  int at = 0;
  // focusItem wants a position, so the slot is looked up first; 10:15 is the 17th quarter hour
  // after 06:00 and so has index 17.
  for (; at < Slots().count(); ++at) {
    if (Slots().at(at) == SlotAt(At(10, 15))) break;
  }
  day->list_box->focusItem(at);
  // The key is queued ahead because the confirmation is asked and answered inside handleEvent.
  screen.pushKey('y');
  tui::Event del = tui::Event::command(shell::cmBrowseDelete);
  day->handleEvent(del);
  EXPECT_TRUE(Records<ApptRecord>(TableId::Appts).empty());
  EXPECT_EQ(Slots().count(), 57) << "the slot stays";
  // The list window has read its day again: no line for what is gone.
  EXPECT_EQ(ListCount(), 0);
  // The list box keeps a count of its own beside the list's; both must be zero, or a line without
  // an item would remain.
  EXPECT_EQ(appts->list_box->range, 0);
  EXPECT_EQ(SlotText(At(10, 0)), "10:00 am ");
  app->flush();
  EXPECT_FALSE(screen.find("Budget"));
  ExpectSound(TableId::Appts);
}

TEST_F(ApptTest, ANewAppointmentConfirmedUntouchedStaysWithEqualWholeMinutes) {
  OpenWindows();
  AnswerOk();
  tui::Event add = tui::Event::command(shell::cmBrowseAdd);
  appts->handleEvent(add);
  std::vector<ApptRecord> stored = Records<ApptRecord>(TableId::Appts);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].StartTime(), stored[0].EndTime());
  // The start given by NewEntryTime is never on a full minute; the trip through the hour and
  // minute text of the field took the seconds off.
  EXPECT_EQ(stored[0].StartTime() % 60, 0);
  EXPECT_EQ(stored[0].Date(), shell::WorkingDate());
  EXPECT_EQ(ListCount(), 1);
  // It covers no slot.
  for (int i = 0; i < Slots().count(); ++i) {
    // Equal start and end leave no time that is covered, so no slot may carry a mark.
    EXPECT_EQ(Slots().ItemText(Slots().at(i), 40).find('\xB2'), std::string::npos);
  }
  // Add and Cancel leaves the table as it was.
  AnswerCancel();
  // The event is built again, as the first handling may have cleared it.
  appts->handleEvent(add = tui::Event::command(shell::cmBrowseAdd));
  EXPECT_EQ(Records<ApptRecord>(TableId::Appts).size(), 1u);
  EXPECT_EQ(ListCount(), 1);
}

// Saved with another date, an appointment leaves the day's list and the
// day window's marks (it stayed until a re-read, marking the wrong day).
TEST_F(ApptTest, AnAppointmentMovedToAnotherDayLeavesTheList) {
  Store(TableId::Appts, Appt(At(9, 0), At(10, 0), "Moves away"));
  Store(TableId::Appts, Appt(At(11, 0), At(12, 0), "Stays"));
  OpenWindows();
  ASSERT_EQ(ListCount(), 2);
  // Field 0 is the date. The edit that follows works on the list's first line, the 09:00
  // appointment.
  Answer([] { Control<tui::InputLine>(0)->setText("01/16/92"); });
  tui::Event edit = tui::Event::command(shell::cmBrowseEdit);
  appts->handleEvent(edit);
  ASSERT_EQ(ListCount(), 1);
  EXPECT_EQ(appts->list()->itemText(0, 40), "11:00 am Stays");
  EXPECT_EQ(SlotText(At(9, 0)), "09:00 am ");
  std::vector<ApptRecord> rows = Records<ApptRecord>(TableId::Appts);
  // Both rows are still in the table: the move took the appointment out of the day's list without
  // deleting it.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Date(), DayNumberOf(16, 1, 1992));
}

TEST_F(ApptTest, ANewWorkingDateReloadsBothWindows) {
  Store(TableId::Appts, Appt(At(9, 0), At(10, 0), "Today"));
  Store(TableId::Appts, Appt(At(11, 0), At(12, 0), "Tomorrow", DayNumberOf(16, 1, 1992)));
  Store(TableId::Appts, Appt(At(8, 0), At(8, 30), "Early", DayNumberOf(16, 1, 1992)));
  OpenWindows();
  ASSERT_EQ(ListCount(), 1);
  shell::SetWorkingDate(DayNumberOf(16, 1, 1992));
  // The broadcast makes both windows read again for the date set just before.
  tui::message(app->desktop, tui::evBroadcast, shell::cmReloadRecords);
  ASSERT_EQ(ListCount(), 2);
  // Stored after "Tomorrow" and still first, because the list goes by start time and not by order
  // of entry.
  EXPECT_EQ(appts->list()->ItemText(appts->list()->items().at(0), 30), "08:00 am Early");
  EXPECT_EQ(SlotText(At(9, 0)), "09:00 am ");
  EXPECT_EQ(SlotText(At(11, 0)), Marked("11:00 am ", "Tomorrow"));
}

TEST_F(ApptTest, ClosingTheListWindowLeavesBareSlots) {
  Store(TableId::Appts, Appt(At(9, 0), At(10, 0), "Gone with it"));
  OpenWindows();
  app->flush();
  ASSERT_TRUE(screen.find("Gone"));
  tui::Event close = tui::Event::command(tui::cmClose);
  appts->handleEvent(close);
  // The window is gone after the close command, so the pointer is dropped before anything can use
  // it.
  appts = nullptr;
  EXPECT_EQ(FindApptWindow(), nullptr);
  app->flush();
  EXPECT_FALSE(screen.find("Gone"));
  // The record was not deleted; its mark disappears because no window is left to answer for the
  // slot.
  EXPECT_EQ(SlotText(At(9, 0)), "09:00 am ");
}

TEST_F(ApptTest, ItemsAndWindowsKeepTheirStoredForms) {
  ApptRecord r = Appt(At(9, 0), At(10, 0), "Stored");
  AppointmentItem item(r);
  item.helpCtx = 77;
  TimeSlotItem slot(At(6, 15));
  tui::MemoryStream m;
  {
    tui::ObjStream out(m);
    // Both items are written through their common base, and the casts after reading show that the
    // stream restored the actual types. They must be read in the order of writing.
    out.writeObject<tui::Object>(&item);
    out.writeObject<tui::Object>(&slot);
  }
  m.seek(0);
  tui::ObjStream in(m);
  std::unique_ptr<tui::Object> a = in.readObject<tui::Object>();
  std::unique_ptr<tui::Object> s = in.readObject<tui::Object>();
  ASSERT_TRUE(in.ok());
  auto* a2 = dynamic_cast<AppointmentItem*>(a.get());
  auto* s2 = dynamic_cast<TimeSlotItem*>(s.get());
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(a2->record, r);
  // The help context belongs to the view part and the record to the other base, so the two checks
  // together cover both halves of the stored form.
  EXPECT_EQ(a2->helpCtx, 77);
  EXPECT_EQ(s2->time, At(6, 15));
  EXPECT_EQ(s2->flag, 0);
}

}  // namespace
}  // namespace calvora::kinds
