/*
 * Feeds small calendar texts to ReadICalendar and checks the appointments, things to do, counts
 * and faults that come back. Tests of good input wrap their component lines with Calendar() and go
 * through Read(), which expects success and uses the fixed window of Window(). Tests of bad input
 * call ReadICalendar directly, so that they can look at the fault's line and words. Expected times
 * are New York wall-clock times, which holds because the fixture sets TZ before a test and puts
 * the old value back after it.
 */
#include "interchange/ical_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace calvora::interchange {
namespace {

// A calendar around the given body lines (CRLF ends).
std::string Calendar(const std::string& body) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n";
  size_t pos = 0;
  // A body may end with or without '\n': after a final one pos equals the size and the loop stops,
  // so no blank line is added. A blank line inside the body is kept.
  while (pos < body.size()) {
    size_t end = body.find('\n', pos);
    // For a last line without '\n' end is npos, and substr cuts the huge count down to what is
    // left of the body.
    text += body.substr(pos, end - pos) + "\r\n";
    pos = end == std::string::npos ? body.size() : end + 1;
  }
  return text + "END:VCALENDAR\r\n";
}

// DayNumberOf takes day, month, year. The day hours supply the times of all-day events:
// VALUE=DATE:20260501 is expected back as 05/01/2026 07:00-19:00.
CalendarWindow Window() {
  CalendarWindow w;
  w.from = DayNumberOf(1, 1, 2026);
  w.to = DayNumberOf(31, 12, 2026);
  w.day_start = SecondsOf(7, 0, 0);
  w.day_end = SecondsOf(19, 0, 0);
  return w;
}

// A function that returns a value cannot use the ASSERT_ macros, so after a failed read the caller
// still gets whatever was filled in. Callers that index into the result check its size first or
// use at().
CalendarContent Read(const std::string& text) {
  CalendarContent c;
  std::vector<InputFault> faults;
  EXPECT_TRUE(ReadICalendar(text, Window(), c, faults))
      << (faults.empty() ? "" : std::to_string(faults[0].line) + ": " + faults[0].text);
  return c;
}

// Local time is pinned for these tests: zoned times convert to it.
class ICalReaderTest : public ::testing::Test {
 protected:
  // Runs before each test's body. Without the pinned zone the UTC and TZID cases would give other
  // times on a machine elsewhere.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string, since setenv may change or free what getenv pointed to. nullopt
    // records that TZ was not set at all, which TearDown must tell apart from an empty value.
    old_tz_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "America/New_York", 1);
    // Makes the C library take up the new TZ; localtime_r, unlike localtime, need not look at the
    // variable again by itself.
    tzset();
  }
  // Restores the environment for whatever runs next in the same process, with tzset again so that
  // the library follows.
  void TearDown() override {
    if (old_tz_) {
      setenv("TZ", old_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> old_tz_;
};

// `body` holds the property lines between UID and END:VEVENT, without a final newline; the test
// adds the rest.
struct EventCase {
  const char* name;
  const char* body;
  // "mm/dd/yyyy hh:mm-hh:mm" of each appointment in order.
  std::vector<std::string> expected;
};

// Prints the start date alone, so an end after midnight shows as the smaller time: 23:00 to 01:30
// the next day gives "03/10/2026 23:00-01:30".
std::string Shown(const ApptRecord& a) {
  return FormatDate("mm/dd/yyyy", a.Date()) + " " + FormatTime("hh:mm", a.StartTime()) + "-" +
         FormatTime("hh:mm", a.EndTime());
}

// Compares the whole list of shown appointments, so a missing, extra or misplaced occurrence fails
// as well as a wrong time.
TEST_F(ICalReaderTest, EventTimesBecomeLocalAppointments) {
  // New York is UTC-4 in July and UTC-5 in January: 14:00Z on 10 July is 10:00, 02:00Z on 10
  // January is 21:00 on the 9th, and 15:00 in Berlin that day is 14:00Z, so 09:00. A DTEND that is
  // a date is exclusive: 24 to 26 December covers the 24th and 25th. An EXDATE matches by instant,
  // so 09:00Z removes the 10:00 Berlin occurrence of 6 January.
  const EventCase cases[] = {
      {"floating", "DTSTART:20260310T093000\nDTEND:20260310T110000", {"03/10/2026 09:30-11:00"}},
      {"across midnight", "DTSTART:20260310T230000\nDTEND:20260311T013000", {"03/10/2026 23:00-01:30"}},
      {"duration", "DTSTART:20260310T080000\nDURATION:PT45M", {"03/10/2026 08:00-08:45"}},
      {"no end", "DTSTART:20260310T080000", {"03/10/2026 08:00-08:00"}},
      {"UTC to New York (EDT)",
       "DTSTART:20260710T140000Z\nDTEND:20260710T150000Z",
       {"07/10/2026 10:00-11:00"}},
      {"UTC moves the date back",
       "DTSTART:20260110T020000Z\nDTEND:20260110T030000Z",
       {"01/09/2026 21:00-22:00"}},
      {"zone libical knows",
       "DTSTART;TZID=Europe/Berlin:20260110T150000\n"
       "DTEND;TZID=Europe/Berlin:20260110T160000",
       {"01/10/2026 09:00-10:00"}},
      {"all day, two days",
       "DTSTART;VALUE=DATE:20261224\nDTEND;VALUE=DATE:20261226",
       {"12/24/2026 07:00-19:00", "12/25/2026 07:00-19:00"}},
      {"all day, no end", "DTSTART;VALUE=DATE:20260501", {"05/01/2026 07:00-19:00"}},
      {"weekly with an EXDATE",
       "DTSTART:20260302T100000\nDTEND:20260302T103000\nRRULE:FREQ=WEEKLY;COUNT=4\n"
       "EXDATE:20260309T100000",
       {"03/02/2026 10:00-10:30", "03/16/2026 10:00-10:30", "03/23/2026 10:00-10:30"}},
      {"RDATE added",
       "DTSTART:20260302T100000\nRDATE:20260305T100000,20260306T100000",
       {"03/02/2026 10:00-10:00", "03/05/2026 10:00-10:00", "03/06/2026 10:00-10:00"}},
      {"rule cut to the window",
       "DTSTART:20251229T120000\nRRULE:FREQ=DAILY;UNTIL=20260102T120000",
       {"01/01/2026 12:00-12:00", "01/02/2026 12:00-12:00"}},
      {"endless rule from long ago",
       "DTSTART:19900101T080000\nRRULE:FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=15",
       {"06/15/2026 08:00-08:00"}},
      {"zoned rule with a UTC EXDATE",
       "DTSTART;TZID=Europe/Berlin:20260105T100000\nRRULE:FREQ=DAILY;COUNT=3\n"
       "EXDATE:20260106T090000Z",
       {"01/05/2026 04:00-04:00", "01/07/2026 04:00-04:00"}},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same UID serves in each case because each one is a calendar of its own.
    CalendarContent content = Read(Calendar(std::string("BEGIN:VEVENT\nUID:x\n") + c.body + "\nEND:VEVENT"));
    std::vector<std::string> got;
    for (const ReadAppt& a : content.appts) got.push_back(Shown(a.record));
    EXPECT_EQ(got, c.expected);
  }
}

// An override (same UID, a RECURRENCE-ID) replaces the occurrence it names,
// wherever it stands in the file; its copy counts as one of the rule's.
TEST_F(ICalReaderTest, AnOverrideReplacesTheOccurrenceItNames) {
  // Occurs on 2, 9 and 16 March 2026. It ends with a newline so that it can stand before or after
  // another component.
  const std::string weekly =
      "BEGIN:VEVENT\nUID:w\nDTSTART:20260302T100000\nDTEND:20260302T103000\nRRULE:FREQ=WEEKLY;COUNT=3\n"
      "SUMMARY:Weekly\nEND:VEVENT\n";
  struct Case {
    const char* name;
    std::string body;
    // "mm/dd/yyyy hh:mm-hh:mm Topic" of each appointment in order.
    std::vector<std::string> expected;
    // Expected content.recurring and content.occurrences. With COUNT=3 a replaced occurrence
    // leaves 3, a cancelled one leaves 2, and an override that matches no date adds itself, giving
    // 4. An override whose UID has no rule in the text is not counted: 3, though four appointments
    // come back.
    size_t rules, occurrences;
  };
  // Appointments are expected in the order of their components in the text, not by date: the moved
  // one of 10 March follows 16 March, and an override written first comes first. The all-day rule
  // yields one appointment per day: two days of the first week plus one from the override make 3.
  // An override moved to January 2027 takes its occurrence out of the window, leaving 1 of 2.
  const Case cases[] = {
      {"moved occurrence",
       weekly + "BEGIN:VEVENT\nUID:w\nRECURRENCE-ID:20260309T100000\nDTSTART:20260310T140000\n"
                "DTEND:20260310T150000\nSUMMARY:Weekly (moved)\nEND:VEVENT",
       {"03/02/2026 10:00-10:30 Weekly", "03/16/2026 10:00-10:30 Weekly", "03/10/2026 14:00-15:00 Weekly (moved)"},
       1, 3},
      {"summary changed only, override first",
       "BEGIN:VEVENT\nUID:w\nRECURRENCE-ID:20260309T100000\nDTSTART:20260309T100000\n"
       "DTEND:20260309T103000\nSUMMARY:Changed\nEND:VEVENT\n" + weekly,
       {"03/09/2026 10:00-10:30 Changed", "03/02/2026 10:00-10:30 Weekly", "03/16/2026 10:00-10:30 Weekly"},
       1, 3},
      {"cancelled occurrence",
       weekly + "BEGIN:VEVENT\nUID:w\nRECURRENCE-ID:20260309T100000\nDTSTART:20260309T100000\n"
                "STATUS:CANCELLED\nSUMMARY:Weekly\nEND:VEVENT",
       {"03/02/2026 10:00-10:30 Weekly", "03/16/2026 10:00-10:30 Weekly"}, 1, 2},
      {"all-day rule",
       "BEGIN:VEVENT\nUID:c\nDTSTART;VALUE=DATE:20260601\nDTEND;VALUE=DATE:20260603\n"
       "RRULE:FREQ=WEEKLY;COUNT=2\nSUMMARY:Camp\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:c\nRECURRENCE-ID;VALUE=DATE:20260608\nDTSTART;VALUE=DATE:20260610\n"
       "DTEND;VALUE=DATE:20260611\nSUMMARY:Camp late\nEND:VEVENT",
       {"06/01/2026 07:00-19:00 Camp", "06/02/2026 07:00-19:00 Camp", "06/10/2026 07:00-19:00 Camp late"}, 1,
       3},
      {"override in another time zone",
       // 16:00 Berlin, 07:00 Los Angeles and 10:00 New York are one instant.
       "BEGIN:VEVENT\nUID:z\nDTSTART;TZID=Europe/Berlin:20260105T160000\nRRULE:FREQ=DAILY;COUNT=3\n"
       "SUMMARY:Call\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:z\nRECURRENCE-ID;TZID=America/Los_Angeles:20260106T070000\n"
       "DTSTART;TZID=America/Los_Angeles:20260106T090000\nSUMMARY:Call later\nEND:VEVENT",
       {"01/05/2026 10:00-10:00 Call", "01/07/2026 10:00-10:00 Call", "01/06/2026 12:00-12:00 Call later"}, 1,
       3},
      {"matches no occurrence: stays",
       weekly + "BEGIN:VEVENT\nUID:w\nRECURRENCE-ID:20260310T100000\nDTSTART:20260310T100000\n"
                "SUMMARY:Extra\nEND:VEVENT",
       {"03/02/2026 10:00-10:30 Weekly", "03/09/2026 10:00-10:30 Weekly", "03/16/2026 10:00-10:30 Weekly",
        "03/10/2026 10:00-10:00 Extra"},
       1, 4},
      {"another UID is not overridden",
       weekly + "BEGIN:VEVENT\nUID:v\nRECURRENCE-ID:20260309T100000\nDTSTART:20260309T100000\n"
                "SUMMARY:Else\nEND:VEVENT",
       {"03/02/2026 10:00-10:30 Weekly", "03/09/2026 10:00-10:30 Weekly", "03/16/2026 10:00-10:30 Weekly",
        "03/09/2026 10:00-10:00 Else"},
       1, 3},
      {"moved out of the window",
       "BEGIN:VEVENT\nUID:y\nDTSTART:20261221T100000\nRRULE:FREQ=WEEKLY;COUNT=2\nSUMMARY:Year end\n"
       "END:VEVENT\nBEGIN:VEVENT\nUID:y\nRECURRENCE-ID:20261228T100000\nDTSTART:20270104T100000\n"
       "SUMMARY:Year end\nEND:VEVENT",
       {"12/21/2026 10:00-10:00 Year end"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarContent content = Read(Calendar(c.body));
    std::vector<std::string> got;
    for (const ReadAppt& a : content.appts) {
      got.push_back(Shown(a.record) + " " + a.record.Topic());
      EXPECT_TRUE(a.recurring) << got.back();  // a rule's copy, or an override's
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(content.recurring, c.rules);
    EXPECT_EQ(content.occurrences, c.occurrences);
    // An override that was understood must not also be listed among the properties not carried
    // over.
    EXPECT_EQ(content.counts.not_carried.count("RECURRENCE-ID"), 0u);
  }
  // Alone (its rule kept elsewhere) an override is a single item, yet a copy.
  CalendarContent alone = Read(Calendar("BEGIN:VEVENT\nUID:w\nRECURRENCE-ID:20260309T100000\n"
                                        "DTSTART:20260310T100000\nSUMMARY:Moved\nEND:VEVENT"));
  // ASSERT rather than EXPECT, as the next line indexes the first appointment.
  ASSERT_EQ(alone.appts.size(), 1u);
  EXPECT_TRUE(alone.appts[0].recurring);
  EXPECT_EQ(alone.recurring, 0u);
  EXPECT_EQ(alone.occurrences, 0u);
}

TEST_F(ICalReaderTest, TextsAreUnescapedUnfoldedCutAndConverted) {
  // The fold in SUMMARY is a newline and two spaces: unfolding removes the newline and one space,
  // and the other stays as the gap in "and a pen".
  CalendarContent c =
      Read(Calendar("BEGIN:VEVENT\nUID:abc@example.org\nDTSTART:20260310T093000\n"
                    "SUMMARY:Lunch\\, then talk\\; bring notes\\\\ and\n  a pen\n"
                    "LOCATION:Caf\xC3\xA9 \xE2\x80\x9CZur Post\xE2\x80\x9D\n"
                    "DESCRIPTION:Ann and Bob\\nand Carl\nCATEGORIES:ACME,TRAVEL\nEND:VEVENT\n"
                    "BEGIN:VEVENT\nDTSTART:20260311T093000\nSUMMARY:" +
                    std::string(100, 'x') + "\nEND:VEVENT"));
  ASSERT_EQ(c.appts.size(), 2u);
  const ApptRecord& a = c.appts[0].record;
  EXPECT_EQ(a.Topic(), "Lunch, then talk; bring notes\\ and a pen");
  // The curly quotes come back as plain ones.
  EXPECT_EQ(a.Location(), "Caf\x82 \"Zur Post\"");  // é is CP437 0x82
  // The escaped \n inside the text becomes a space.
  EXPECT_EQ(a.With(), "Ann and Bob and Carl");
  // Of the two categories the first becomes the Project.
  EXPECT_EQ(a.Project(), "ACME");
  EXPECT_EQ(a.Tag(), "CMP");
  EXPECT_EQ(c.appts[0].uid, "abc@example.org");
  // A Topic holds 80 characters here; the 100 given are cut, and that is the single text counted
  // in `cut`.
  EXPECT_EQ(c.appts[1].record.Topic(), std::string(80, 'x'));
  EXPECT_EQ(c.counts.cut, 1u);
  // Two quotes were changed and the count is 1, so it does not go up per character.
  EXPECT_EQ(c.counts.replaced, 1u);
}

// Covers a thing to do with its dates given and one with neither DTSTART nor DUE.
TEST_F(ICalReaderTest, ThingsToDo) {
  CalendarContent c =
      Read(Calendar("BEGIN:VTODO\nUID:t1\nDTSTART;VALUE=DATE:20260301\nDUE;VALUE=DATE:20260315\n"
                    "SUMMARY:File taxes\nCATEGORIES:HOME\nSTATUS:NEEDS-ACTION\nEND:VTODO\n"
                    "BEGIN:VTODO\nUID:t2\nCREATED:20260201T120000Z\nSUMMARY:Call Ann\nSTATUS:COMPLETED\n"
                    "END:VTODO"));
  ASSERT_EQ(c.todos.size(), 2u);
  const TodoRecord& open = c.todos[0].record;
  EXPECT_EQ(open.Item(), "File taxes");
  EXPECT_EQ(open.Project(), "HOME");
  EXPECT_EQ(open.Date(), DayNumberOf(1, 3, 2026));
  EXPECT_EQ(open.DueDate(), DayNumberOf(15, 3, 2026));
  EXPECT_FALSE(open.Done());
  const TodoRecord& done = c.todos[1].record;
  EXPECT_TRUE(done.Done());
  // Without a DTSTART the date comes from CREATED: 12:00Z on 1 February is 07:00 in New York, the
  // same day.
  EXPECT_EQ(done.Date(), DayNumberOf(1, 2, 2026));
  EXPECT_EQ(done.DueDate(), NoDate);
}

TEST_F(ICalReaderTest, FaultsNameTheirLine) {
  struct Case {
    const char* name;
    // The whole text rather than a body, since some cases must not be wrapped by Calendar().
    std::string text;
    // Counted from 1; 0 stands for a fault of the text as a whole, such as an empty one.
    size_t line;
    const char* words;
  };
  const Case cases[] = {
      {"empty", "", 0, "empty"},
      {"not a calendar", "hello\r\n", 1, "NAME:value"},
      {"no colon", Calendar("BEGIN:VEVENT\nDTSTART:20260310T093000\nSUMMARY\nEND:VEVENT"), 6, "NAME:value"},
      {"never ended", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260310\r\n", 2, "never ended"},
      {"wrong END", Calendar("BEGIN:VEVENT\nDTSTART:20260310\nEND:VTODO"), 6, "END:VTODO"},
      {"no DTSTART", Calendar("BEGIN:VTODO\nEND:VTODO\nBEGIN:VEVENT\nSUMMARY:x\nEND:VEVENT"), 6, "DTSTART"},
      {"outside the calendar", Calendar("BEGIN:VEVENT\nDTSTART:40000101T100000\nEND:VEVENT"), 4,
       "outside the planner's calendar"},
      {"ends before it begins",
       Calendar("BEGIN:VEVENT\nDTSTART:20260310T100000\nDTEND:20260310T090000\nEND:VEVENT"), 4,
       "ends before"},
      {"runaway rule", Calendar("BEGIN:VEVENT\nDTSTART:20260101T000000\nRRULE:FREQ=SECONDLY\nEND:VEVENT"), 4,
       "too many"},
      {"override of this and later occurrences",
       Calendar("BEGIN:VEVENT\nUID:w\nDTSTART:20260302T100000\nRRULE:FREQ=WEEKLY;COUNT=3\nEND:VEVENT\n"
                "BEGIN:VEVENT\nUID:w\nRECURRENCE-ID;RANGE=THISANDFUTURE:20260309T100000\n"
                "DTSTART:20260309T110000\nEND:VEVENT"),
       9, "RANGE=THISANDFUTURE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarContent content;
    std::vector<InputFault> faults;
    EXPECT_FALSE(ReadICalendar(c.text, Window(), content, faults));
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0].line, c.line);
    // Looks for a few words within the fault, so the rest of its wording may change freely.
    EXPECT_NE(faults[0].text.find(c.words), std::string::npos) << faults[0].text;
  }
}

// A fold may come anywhere, also right after the name; the fault lines of
// a folded item are those where its properties begin.
TEST_F(ICalReaderTest, FoldsAnywhereAreUnfoldedBeforeTheNamesAreRead) {
  // After unfolding, the lines read "SUMMARY:Test event" and "LOCATION;LANGUAGE=en:Room 4": the
  // folds split a name, a parameter and a value.
  CalendarContent c = Read(Calendar(
      "BEGIN:VEVENT\nDTSTART:20260310T093000\nSUMMARY\n :Test event\nLOCA\n TION\n ;LANGUAGE=en:Ro\n om 4\n"
      "END:VEVENT"));
  ASSERT_EQ(c.appts.size(), 1u);
  EXPECT_EQ(c.appts[0].record.Topic(), "Test event");
  EXPECT_EQ(c.appts[0].record.Location(), "Room 4");
  // A blank line inside a fold (as some writers leave) is passed over.
  EXPECT_EQ(Read(Calendar("BEGIN:VEVENT\nDTSTART:20260310T093000\nSUMMARY\n\n :Blank\nEND:VEVENT")).appts.at(0)
                .record.Topic(),
            "Blank");
  CalendarContent bad;
  std::vector<InputFault> faults;
  EXPECT_FALSE(ReadICalendar(Calendar("BEGIN:VEVENT\nDTSTART:20260310T093000\nSUMM\n ARY\n\nEND:VEVENT"),
                             Window(), bad, faults));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].line, 6u);  // where the folded SUMMARY begins
}

// No line longer than the limit is held or handed to the library: a long
// physical line, and a long line made of folds, are named by their line.
TEST_F(ICalReaderTest, ALineLongerThanTheLimitIsRefusedWithItsLine) {
  // The limit outlasts this call and holds for later reads until it is set again.
  SetInputLineLimit(64);
  const std::string long_value(100, 'x');
  std::string folded = "SUMMARY:";
  // The first physical line has 28 bytes and the following ones 21, all under the limit of 64.
  // Unfolded they make 8 + 200 + 1 = 209 bytes, so the limit has to be checked on the joined line.
  for (int i = 0; i < 10; ++i) folded += std::string(20, 'y') + "\n ";
  struct Case {
    const char* name;
    std::string body;
    size_t line;
  } cases[] = {
      {"one physical line", "BEGIN:VEVENT\nDTSTART:20260310T093000\nSUMMARY:" + long_value + "\nEND:VEVENT", 6},
      {"folded lines", "BEGIN:VEVENT\nDTSTART:20260310T093000\n" + folded + "x\nEND:VEVENT", 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CalendarContent c;
    std::vector<InputFault> faults;
    EXPECT_FALSE(ReadICalendar(Calendar(k.body), Window(), c, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].line, k.line);
    EXPECT_NE(faults[0].text.find("longer than 64 bytes"), std::string::npos) << faults[0].text;
    // The event had already begun, with a good DTSTART, yet nothing of it may come back.
    EXPECT_TRUE(c.appts.empty());
  }
  // 0 puts the default back. The text with the 100-byte value, refused a moment ago, must then be
  // read, which shows that the limit alone had stopped it.
  SetInputLineLimit(0);
  EXPECT_EQ(InputLineLimit(), kDefaultLineLimit);
  EXPECT_EQ(Read(Calendar(cases[0].body)).appts.size(), 1u);
}

// A file past the item limit gets one fault, with how many were not read.
TEST_F(ICalReaderTest, AFilePastTheItemLimitGetsOneFault) {
  std::string body;
  const size_t extra = 5;
  for (size_t i = 0; i < kMaxCalendarItems + extra; ++i) {
    body += "BEGIN:VTODO\nSUMMARY:t\nEND:VTODO\n";
  }
  body.pop_back();
  CalendarContent c;
  std::vector<InputFault> faults;
  EXPECT_FALSE(ReadICalendar(Calendar(body), Window(), c, faults));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].line, 4 + 3 * kMaxCalendarItems);
  EXPECT_NE(faults[0].text.find(std::to_string(extra) + " are not read"), std::string::npos) << faults[0].text;
}

}  // namespace
}  // namespace calvora::interchange
