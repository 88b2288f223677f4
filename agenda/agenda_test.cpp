#include <gtest/gtest.h>

#include <filesystem>

#include "agenda/agenda_fixture.h"
#include "agenda/agenda_format.h"
#include "agenda/agenda_reader.h"
#include "agenda/local_time.h"

namespace calvora {
namespace {

const DayNumber kMon = DayNumberOf(4, 1, 2027);       // Monday 01/04/27
const DayNumber kSpring = DayNumberOf(28, 3, 2027);   // 23 hours long in kCentralEurope
const DayNumber kAutumn = DayNumberOf(31, 10, 2027);  // 25 hours long

AgendaEntry Appointment(DaySeconds start, DaySeconds end, std::string topic) {
  AgendaEntry e;
  e.date = kMon;
  e.start = start;
  e.end = end;
  e.topic = std::move(topic);
  e.stamp = "CMP" + DateSortKey(kMon) + TimeSortKey(start < 0 ? 0 : start);
  return e;
}

TEST(AgendaFormatTest, TextLines) {
  struct Case {
    AgendaEntry e;
    DayNumber shown;
    size_t width;
    std::string line;
  };
  AgendaEntry full = Appointment(SecondsOf(9, 0, 0), SecondsOf(10, 0, 0), "Budget review");
  full.location = "Room 4";
  full.with = "Kim";
  AgendaEntry project = full;
  project.project = "ACME";
  AgendaEntry todo;
  todo.kind = AgendaEntry::Kind::ToDo;
  todo.date = kMon - 1;
  todo.topic = "Call the plumber";
  AgendaEntry today_todo = todo;
  today_todo.date = kMon;
  AgendaEntry cp437 = Appointment(SecondsOf(8, 5, 0), NoTime, "M\x81nchen\ttrip");  // ü, a tab
  const Case cases[] = {
      {full, kMon, 80, "09:00\xE2\x80\x93" "10:00  Budget review  @Room 4  (Kim)"},
      {project, kMon, 80, "09:00\xE2\x80\x93" "10:00  Budget review  @Room 4  (Kim)  [ACME]"},
      {cp437, kMon, 80, "08:05        M\xC3\xBCnchen trip"},
      {Appointment(SecondsOf(23, 30, 0), SecondsOf(0, 30, 0), "Late show"), kMon, 80,
       "23:30\xE2\x80\x93" "00:30+1  Late show"},
      {Appointment(SecondsOf(23, 30, 0), SecondsOf(0, 30, 0), "Late show"), kMon + 1, 80,
       "    \xE2\x80\xA6\xE2\x80\x93" "00:30  Late show"},
      {todo, kMon, 80, "to do        Call the plumber  (due 01/03/27)"},
      {today_todo, kMon, 80, "to do        Call the plumber  (due today)"},
      // Cut to the width, the last column an ellipsis.
      {full, kMon, 20, "09:00\xE2\x80\x93" "10:00  Budget\xE2\x80\xA6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(AgendaTextLine(c.e, c.shown, c.width), c.line);
  }
  EXPECT_EQ(AgendaDayHeading(kMon), "Monday 01/04/27");
}

TEST(AgendaFormatTest, JsonLines) {
  AgendaEntry e = Appointment(SecondsOf(23, 30, 0), SecondsOf(0, 30, 0), "Say \"hi\" \\ bye");
  e.location = "Caf\x82";  // é
  e.with = "Kim";
  e.project = "ACME";
  e.stamp = "CMP" + DateSortKey(kMon) + TimeSortKey(SecondsOf(10, 56, 19));
  EXPECT_EQ(AgendaJsonLine(e),
            "{\"kind\":\"appointment\",\"date\":\"2027-01-04\",\"start\":\"23:30\",\"end\":\"00:30\","
            "\"end_date\":\"2027-01-05\",\"topic\":\"Say \\\"hi\\\" \\\\ bye\",\"location\":\"Caf\xC3\xA9\","
            "\"with\":\"Kim\",\"project\":\"ACME\",\"id\":\"CMP 01/04/2027 10:56:19\"}");
  AgendaEntry no_end = Appointment(SecondsOf(9, 0, 0), NoTime, "x");
  EXPECT_NE(AgendaJsonLine(no_end).find("\"start\":\"09:00\",\"end\":null,\"end_date\":\"2027-01-04\""),
            std::string::npos);
  AgendaEntry todo;
  todo.kind = AgendaEntry::Kind::ToDo;
  todo.date = kMon;
  todo.topic = "Call\x01";
  todo.stamp = e.stamp;
  EXPECT_EQ(AgendaJsonLine(todo), "{\"kind\":\"todo\",\"due\":\"2027-01-04\",\"item\":\"Call \",\"project\":\"\","
                                  "\"id\":\"CMP 01/04/2027 10:56:19\"}");
}

class AgendaReaderTest : public AgendaFixture {};

std::vector<std::string> Topics(const std::vector<AgendaEntry>& v) {
  std::vector<std::string> out;
  for (const AgendaEntry& e : v) out.push_back(e.topic);
  return out;
}

TEST_F(AgendaReaderTest, WithoutTablesTheAgendaIsEmptyAndNothingIsCreated) {
  std::vector<AgendaEntry> out;
  EXPECT_EQ(ReadAgenda({kMon, 7}, out), "");
  EXPECT_TRUE(out.empty());
  std::optional<AgendaEntry> next;
  EXPECT_EQ(ReadNextAppointment(kMon, 0, next), "");
  EXPECT_FALSE(next);
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(AgendaReaderTest, AppointmentsInTimeOrderThenToDosDueByTheLastDay) {
  Appt(kMon, At(14, 0), At(15, 0), "afternoon");
  Appt(kMon, At(9, 0), At(10, 0), "morning");
  Appt(kMon + 1, At(8, 0), At(9, 0), "tomorrow");
  Appt(kMon - 1, At(10, 0), At(11, 0), "yesterday");
  ToDo(kMon + 1, "due tomorrow");
  ToDo(kMon - 3, "overdue");
  ToDo(kMon + 2, "later");
  std::vector<AgendaEntry> one;
  ASSERT_EQ(ReadAgenda({kMon, 1}, one), "");
  EXPECT_EQ(Topics(one), (std::vector<std::string>{"morning", "afternoon", "overdue"}));
  std::vector<AgendaEntry> two;
  ASSERT_EQ(ReadAgenda({kMon, 2}, two), "");
  EXPECT_EQ(Topics(two), (std::vector<std::string>{"morning", "afternoon", "tomorrow", "overdue", "due tomorrow"}));
  std::vector<AgendaEntry> no_todos;
  AgendaSpan span{kMon, 2};
  span.todos = false;
  ASSERT_EQ(ReadAgenda(span, no_todos), "");
  EXPECT_EQ(no_todos.size(), 3u);
}

TEST_F(AgendaReaderTest, AnAppointmentAcrossMidnightIsOnBothDays) {
  Appt(kMon - 1, At(23, 0), At(1, 0), "across");
  Appt(kMon - 1, At(22, 0), At(23, 0), "ended before midnight");
  Appt(kMon - 1, At(23, 0), At(0, 0), "ends at midnight");
  Appt(kMon, At(0, 30), At(1, 0), "after midnight");
  std::vector<AgendaEntry> out;
  ASSERT_EQ(ReadAgenda({kMon, 1}, out), "");
  ASSERT_EQ(Topics(out), (std::vector<std::string>{"across", "after midnight"}));
  EXPECT_EQ(AgendaTextLine(out[0], kMon, 80), "    \xE2\x80\xA6\xE2\x80\x93" "01:00  across");
  EXPECT_EQ(EntryEndMoment(out[0]) - EntryStartMoment(out[0]), 2 * 3600);
  // On its own day it ends on the next.
  std::vector<AgendaEntry> own;
  ASSERT_EQ(ReadAgenda({kMon - 1, 1}, own), "");
  EXPECT_EQ(Topics(own), (std::vector<std::string>{"ended before midnight", "across", "ends at midnight"}));
}

TEST_F(AgendaReaderTest, TheNextAppointmentIsInProgressOrToCome) {
  Appt(kMon - 1, At(23, 0), At(1, 0), "across");
  Appt(kMon, At(9, 0), NoTime, "no end");
  Appt(kMon, At(9, 0), At(10, 0), "meeting");
  Appt(kMon + 3, At(7, 0), At(8, 0), "later");
  struct Case {
    DaySeconds now;
    const char* topic;  // nullptr: none
  };
  const Case cases[] = {
      {At(0, 30), "across"},          // in progress since yesterday
      {At(1, 0), "no end"},           // it ended at 01:00
      {SecondsOf(9, 0, 59), "no end"},  // the minute of its start
      {At(9, 1), "meeting"},
      {At(9, 59), "meeting"},
      {At(10, 0), "later"},  // days ahead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    std::optional<AgendaEntry> next;
    ASSERT_EQ(ReadNextAppointment(kMon, c.now, next), "");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->topic, c.topic);
  }
  std::optional<AgendaEntry> none;
  ASSERT_EQ(ReadNextAppointment(kMon + 3, At(8, 0), none), "");
  EXPECT_FALSE(none);
}

// Days are stepped by the calendar, never by 86 400 seconds: each day of a
// span over a change of summer time shows its own appointments at their
// wall-clock times, and the moments follow the zone's rules.
TEST_F(AgendaReaderTest, DaylightSavingDays) {
  for (DayNumber d : {kSpring - 1, kSpring, kSpring + 1, kAutumn - 1, kAutumn, kAutumn + 1}) {
    Appt(d, At(0, 30), At(1, 0), "early " + FormatDate("mm/dd", d));
    Appt(d, At(23, 30), At(23, 45), "late " + FormatDate("mm/dd", d));
  }
  Appt(kSpring, At(1, 30), At(3, 30), "over the gap");
  std::vector<AgendaEntry> spring;
  ASSERT_EQ(ReadAgenda({kSpring - 1, 3}, spring), "");
  EXPECT_EQ(Topics(spring), (std::vector<std::string>{"early 03/27", "late 03/27", "early 03/28", "over the gap",
                                                      "late 03/28", "early 03/29", "late 03/29"}));
  EXPECT_EQ(NextMidnight(MomentOf(kSpring, At(0, 30))) - MomentOf(kSpring, 0), 23 * 3600);
  EXPECT_EQ(NextMidnight(MomentOf(kAutumn, At(0, 30))) - MomentOf(kAutumn, 0), 25 * 3600);
  EXPECT_EQ(EntryEndMoment(spring[3]) - EntryStartMoment(spring[3]), 3600);  // 01:30 to 03:30 is an hour
  EXPECT_EQ(LocalClockOf(MomentOf(kAutumn, At(23, 30))).day, kAutumn);
  EXPECT_EQ(LocalClockOf(MomentOf(kAutumn, At(23, 30))).seconds, At(23, 30));
  std::vector<AgendaEntry> autumn;
  ASSERT_EQ(ReadAgenda({kAutumn, 2}, autumn), "");
  EXPECT_EQ(Topics(autumn), (std::vector<std::string>{"early 10/31", "late 10/31", "early 11/01", "late 11/01"}));
  std::optional<AgendaEntry> next;
  ASSERT_EQ(ReadNextAppointment(kSpring, At(1, 59), next), "");
  EXPECT_EQ(next->topic, "over the gap");
}

}  // namespace
}  // namespace calvora
