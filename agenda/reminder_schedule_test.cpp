/*
 * Checks at which moments a schedule of appointments and things to do reports reminders as due,
 * and which moment it asks to be woken at next. Most tests hand a few entries to SetEntries and
 * then call Due and NextWake with invented moments, so no real time passes; the last one fills the
 * tables and goes through Load. Snoozes and dismissals are held in state_, not in the schedule:
 * they are recorded under the key that Due gave out and passed in with the next query.
 */
#include "agenda/reminder_schedule.h"

#include <gtest/gtest.h>

#include "agenda/agenda_fixture.h"
#include "agenda/local_time.h"

namespace calvora {
namespace {

// DayNumberOf takes day, month, year: this is 4 January 2027.
const DayNumber kDay = DayNumberOf(4, 1, 2027);
const DayNumber kSpring = DayNumberOf(28, 3, 2027);

// A fake clock: moments of kDay (or another day) at hh:mm:ss local time.
class ReminderScheduleTest : public AgendaFixture {
 protected:
  static int64_t T(int h, int m, int s = 0, DayNumber day = kDay) { return MomentOf(day, SecondsOf(h, m, s)); }
  // Builds an entry in memory only. The stamp is made of day, start and the topic's first letter,
  // so "one" and "two", both at 09:00, still get different stamps and can be dismissed apart.
  static AgendaEntry Appt(DayNumber day, DaySeconds start, DaySeconds end, const std::string& topic) {
    AgendaEntry e;
    e.date = day;
    e.start = start;
    e.end = end;
    e.topic = topic;
    e.stamp = "CMP" + DateSortKey(day) + TimeSortKey(start) + topic.substr(0, 1);
    return e;
  }
  static AgendaEntry ToDo(DayNumber due, const std::string& item) {
    AgendaEntry e;
    e.kind = AgendaEntry::Kind::ToDo;
    e.date = due;
    e.topic = item;
    e.stamp = "CMP" + DateSortKey(due) + item.substr(0, 1);
    return e;
  }
  static std::vector<std::string> Topics(const std::vector<Reminder>& v) {
    std::vector<std::string> out;
    for (const Reminder& r : v) out.push_back(r.entry.topic);
    return out;
  }
  ReminderSettings settings_;
  ReminderState state_;
};

TEST_F(ReminderScheduleTest, DueFromTheLeadUntilTheEndSnoozedAndDismissed) {
  ReminderSchedule s(settings_);
  s.SetEntries({Appt(kDay, At(9, 0), At(10, 0), "Budget review")}, kDay);
  EXPECT_EQ(s.NextWake(T(7, 0), state_), T(8, 50));  // 10 minutes before
  EXPECT_TRUE(s.Due(T(8, 49, 59), state_).empty());
  ASSERT_EQ(Topics(s.Due(T(8, 50), state_)), std::vector<std::string>{"Budget review"});
  EXPECT_EQ(s.NextWake(T(8, 50), state_), T(8, 50));  // due now
  // Snoozed for 5 minutes: quiet until then, due again after.
  const std::string key = s.Due(T(8, 50), state_)[0].key;
  state_.Snooze(key, T(8, 55));
  EXPECT_TRUE(s.Due(T(8, 52), state_).empty());
  EXPECT_EQ(s.NextWake(T(8, 52), state_), T(8, 55));
  EXPECT_EQ(s.Due(T(8, 55), state_).size(), 1u);
  // Still due while it runs, no longer once it ended.
  EXPECT_EQ(s.Due(T(9, 59, 59), state_).size(), 1u);
  // The end does not belong to the span: one second earlier the reminder was still due.
  EXPECT_TRUE(s.Due(T(10, 0), state_).empty());
  EXPECT_EQ(s.NextWake(T(10, 0), state_), T(0, 0, 0, kDay + 1));  // load again at midnight
  // Dismissed: never again.
  state_.Dismiss(key);
  // 09:00 lies between the lead and the end, and the snooze ran out at 08:55, so only the
  // dismissal keeps this quiet.
  EXPECT_TRUE(s.Due(T(9, 0), state_).empty());
  EXPECT_EQ(s.NextWake(T(8, 0), state_), T(0, 0, 0, kDay + 1));
}

TEST_F(ReminderScheduleTest, SeveralAtOnceTomorrowsEarlyOnesAndToDos) {
  settings_.lead_minutes = 15;
  ReminderSchedule s(settings_);
  s.SetEntries({Appt(kDay, At(9, 0), At(10, 0), "one"), Appt(kDay, At(9, 0), NoTime, "two"),
                Appt(kDay, At(9, 5), At(9, 30), "three"), Appt(kDay + 1, At(0, 10), At(1, 0), "tomorrow early"),
                Appt(kDay + 2, At(0, 5), At(1, 0), "too far"), Appt(kDay - 1, At(23, 0), At(1, 0), "yesterday"),
                Appt(kDay, NoTime, NoTime, "no start"), ToDo(kDay, "pay rent"), ToDo(kDay + 1, "not yet")},
               kDay);
  EXPECT_EQ(s.NextWake(T(0, 0), state_), T(6, 0));  // the day's first slot: the thing to do
  EXPECT_EQ(Topics(s.Due(T(6, 0), state_)), std::vector<std::string>{"pay rent"});
  // With a lead of 15 minutes "one" and "two" are due from 08:45 and "three" from 08:50, the first
  // moment that has all of them.
  EXPECT_EQ(Topics(s.Due(T(8, 50), state_)), (std::vector<std::string>{"pay rent", "one", "two", "three"}));
  // An appointment without an end is due for one minute after its start: "two" is still here at
  // 09:00:30 and gone at 09:01.
  EXPECT_EQ(Topics(s.Due(T(9, 0, 30), state_)), (std::vector<std::string>{"pay rent", "one", "two", "three"}));
  EXPECT_EQ(Topics(s.Due(T(9, 1), state_)), (std::vector<std::string>{"pay rent", "one", "three"}));  // "two" had its minute
  for (const Reminder& r : s.Due(T(9, 1), state_)) state_.Dismiss(r.key);
  // 00:10 less 15 minutes falls on the day before, so the schedule has to know the next day's
  // appointments too.
  EXPECT_EQ(s.NextWake(T(9, 1), state_), T(23, 55));  // tomorrow's 00:10, before midnight
  EXPECT_EQ(Topics(s.Due(T(23, 55), state_)), std::vector<std::string>{"tomorrow early"});
}

// An import takes a stamp a record, each the next free second: the stamps
// of a batch run ahead of the clock, and must not hide its reminders.
TEST_F(ReminderScheduleTest, ABatchsStampsAheadOfTheClockHideNoReminder) {
  auto made = [](AgendaEntry e, int h, int m) {
    e.stamp = "CMP" + DateSortKey(kDay) + TimeSortKey(SecondsOf(h, m, 0));
    return e;
  };
  ReminderSchedule s(settings_);
  s.SetEntries({made(Appt(kDay, At(9, 0), At(10, 0), "stamped 8:49"), 8, 49),
                made(Appt(kDay, At(9, 0), At(10, 0), "stamped 9:30"), 9, 30),
                made(ToDo(kDay, "stamped 5:00"), 5, 0), made(ToDo(kDay, "stamped 7:00"), 7, 0)},
               kDay);
  // At 09:00 the 9:30 stamp is still half an hour ahead, yet its appointment is due like the one
  // stamped 8:49.
  EXPECT_EQ(Topics(s.Due(T(9, 0), state_)),
            (std::vector<std::string>{"stamped 5:00", "stamped 7:00", "stamped 8:49", "stamped 9:30"}));
}

TEST_F(ReminderScheduleTest, SwitchedOffOrWithoutThingsToDo) {
  ReminderSettings off = settings_;
  off.enabled = false;
  ReminderSchedule none(off);
  none.SetEntries({Appt(kDay, At(9, 0), At(10, 0), "x"), ToDo(kDay, "y")}, kDay);
  EXPECT_TRUE(none.Due(T(9, 0), state_).empty());
  // Even when switched off, the schedule asks for the next midnight.
  EXPECT_EQ(none.NextWake(T(8, 0), state_), T(0, 0, 0, kDay + 1));
  ReminderSettings no_todo = settings_;
  no_todo.todo_due = false;
  no_todo.lead_minutes = 0;
  ReminderSchedule appts(no_todo);
  appts.SetEntries({Appt(kDay, At(9, 0), At(10, 0), "x"), ToDo(kDay, "y")}, kDay);
  EXPECT_EQ(Topics(appts.Due(T(9, 0), state_)), std::vector<std::string>{"x"});
  // With a lead of 0 the reminder begins at the start itself, so a minute earlier there is
  // nothing.
  EXPECT_TRUE(appts.Due(T(8, 59), state_).empty());
}

TEST_F(ReminderScheduleTest, TheLeadIsCountedInRealTimeOverAChangeOfSummerTime) {
  settings_.lead_minutes = 60;
  ReminderSchedule s(settings_);
  s.SetEntries({Appt(kSpring, At(3, 30), At(4, 0), "after the gap")}, kSpring);
  const int64_t wake = s.NextWake(T(0, 0, 0, kSpring), state_);
  // The lead is 3600 elapsed seconds. Taking 60 minutes off the clock reading 03:30 would give
  // 02:30 instead.
  EXPECT_EQ(wake, T(3, 30, 0, kSpring) - 3600);
  EXPECT_EQ(LocalClockOf(wake).seconds, At(1, 30));  // 02:30 does not exist that night
  // The day has 23 hours: the next load is then.
  EXPECT_EQ(s.NextWake(T(4, 0, 0, kSpring), state_) - T(0, 0, 0, kSpring), 23 * 3600);
}

TEST_F(ReminderScheduleTest, LoadsTodayAndTomorrowFromTheTables) {
  const int64_t now = MomentOf(kDay, At(8, 0));
  // The qualified name is needed: the helper of the same name above hides the fixture's, and it
  // would fill no table.
  AgendaFixture::Appt(kDay, At(9, 0), At(10, 0), "today");
  AgendaFixture::Appt(kDay + 1, At(9, 0), At(10, 0), "tomorrow");
  AgendaFixture::Appt(kDay + 2, At(9, 0), At(10, 0), "later");
  AgendaFixture::ToDo(kDay, "due today");
  AgendaFixture::ToDo(kDay - 1, "overdue");
  ReminderSchedule s(settings_);
  ASSERT_EQ(s.Load(now), "");
  EXPECT_EQ(s.loaded_day(), kDay);
  EXPECT_EQ(Topics(s.Due(MomentOf(kDay, At(9, 0)), state_)), (std::vector<std::string>{"due today", "today"}));
  // One load answers for the next day as well. "due today" is gone by then, since a thing to do is
  // reminded of on its own day.
  EXPECT_EQ(Topics(s.Due(MomentOf(kDay + 1, At(9, 0)), state_)), std::vector<std::string>{"tomorrow"});
}

}  // namespace
}  // namespace calvora
