// calvdb agenda and remind, end to end: the built program on tables made
// through the data set, at the real time of day (appointments are placed
// relative to it), in the time zone of the fixture.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "agenda/agenda_fixture.h"
#include "agenda/agenda_format.h"
#include "agenda/local_time.h"
#include "tools/calvdb/program_run_test_util.h"

namespace calvora {
namespace {

// Appointments and things to do are put in the tables in-process through the fixture, then the
// built program runs on those files as a separate process, and its exit code, output and error
// text are compared. Calvdb starts it in dir_, where the tables are, with its configuration looked
// up under conf_. FromNow places appointments relative to the real clock for the --next and remind
// tests, while the tests of the text layout use a fixed day in 2031.
class CalvdbAgendaTest : public AgendaFixture {
 protected:
  testing::Ran Calvdb(const std::vector<std::string>& args) {
    // Passing the variable through env sets it for the program alone. The fresh directory keeps
    // the configuration of whoever runs the tests from changing the lead time.
    std::vector<std::string> line = {"env", "XDG_CONFIG_HOME=" + conf_.path(), CALVDB_PATH};
    line.insert(line.end(), args.begin(), args.end());
    return testing::RunIn(dir_.path(), io_.path(), line);
  }
  void Config(const std::string& text) {
    std::filesystem::create_directories(conf_.path() + "/calvora");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program starts. A second call replaces the earlier text.
    std::ofstream(conf_ / "calvora/calvora.conf") << text;
  }
  // The local clock `seconds` from now, on a whole minute.
  static LocalClock FromNow(int64_t seconds) {
    const int64_t t = static_cast<int64_t>(std::time(nullptr)) + seconds;
    // Rounds up to the next whole minute, 1 to 60 seconds past t. FromNow(300) called at 12:00:20
    // gives 12:05:20, then 12:06:00, which is 5 minutes 40 seconds ahead.
    return LocalClockOf(t - t % 60 + 60);
  }
  TempDir io_, conf_;
};

const std::string kDash = "\xE2\x80\x93";

TEST_F(CalvdbAgendaTest, TextAndJsonOfADay) {
  const DayNumber day = DayNumberOf(3, 3, 2031);  // a Monday, not today
  Appt(day, At(14, 0), At(15, 0), "Dentist");
  Appt(day, At(9, 0), At(10, 0), "Budget review", "Room 4", "Kim");
  // An end earlier than the start means the appointment passes midnight: the text marks it 00:30+1
  // and the JSON gives the next day as end_date.
  Appt(day, At(23, 30), At(0, 30), "Late show");
  Appt(day + 1, At(9, 0), NoTime, "Standup");
  ToDo(day, "Call the plumber");
  const testing::Ran text = Calvdb({"agenda", "--from", "2031-03-03"});
  EXPECT_EQ(text.rc, 0) << text.err;
  EXPECT_EQ(text.err, "");
  // The dentist was stored first but 09:00 leads, so the order is by start time, with the thing to
  // do last. Standup belongs to the next day and stays out.
  EXPECT_EQ(text.out, "09:00" + kDash + "10:00  Budget review  @Room 4  (Kim)\n" +
                          "14:00" + kDash + "15:00  Dentist\n" +
                          "23:30" + kDash + "00:30+1  Late show\n" +
                          "to do        Call the plumber  (due 03/03/31)\n");
  // The same day written MM/DD/YY, and as --from=.
  EXPECT_EQ(Calvdb({"agenda", "--from=03/03/31"}).out, text.out);
  const testing::Ran json = Calvdb({"agenda", "--from", "2031-03-03", "--format", "json"});
  EXPECT_EQ(json.rc, 0);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> v;
    std::istringstream in(json.out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }();
  // One JSON object a line: three appointments and one thing to do.
  ASSERT_EQ(lines.size(), 4u) << json.out;
  // rfind from position 0 can match just at the start, so this compares a prefix and leaves the
  // later fields open.
  EXPECT_EQ(lines[0].rfind("{\"kind\":\"appointment\",\"date\":\"2031-03-03\",\"start\":\"09:00\",\"end\":\"10:00\"", 0), 0u);
  EXPECT_NE(lines[2].find("\"end_date\":\"2031-03-04\""), std::string::npos);
  EXPECT_EQ(lines[3].rfind("{\"kind\":\"todo\",\"due\":\"2031-03-03\",\"item\":\"Call the plumber\"", 0), 0u);
  // Two days: a heading a day (the late show under its own), the things
  // to do last.
  const testing::Ran two = Calvdb({"agenda", "--from", "2031-03-03", "--days", "2"});
  EXPECT_EQ(two.out, "Monday 03/03/31\n09:00" + kDash + "10:00  Budget review  @Room 4  (Kim)\n" + "14:00" + kDash +
                         "15:00  Dentist\n23:30" + kDash + "00:30+1  Late show\n\nTuesday 03/04/31\n" +
                         "09:00        Standup\n\nTo do\nto do        Call the plumber  (due 03/03/31)\n");
  // From the second day on, the late show is seen continuing.
  EXPECT_EQ(Calvdb({"agenda", "--from", "2031-03-04"}).out,
            "    \xE2\x80\xA6" + kDash + "00:30  Late show\n09:00        Standup\nto do        Call the plumber  (due 03/03/31)\n");
}

TEST_F(CalvdbAgendaTest, LinesAreCutTo80ColumnsOutsideATerminal) {
  const DayNumber day = DayNumberOf(3, 3, 2031);
  Appt(day, At(9, 0), At(10, 0), std::string(80, 'x'));
  const testing::Ran r = Calvdb({"agenda", "--from", "2031-03-03"});
  // The times take 11 columns and the gap 2, so 66 letters and the ellipsis make 80. Columns count
  // here, not bytes: the dash and the ellipsis have three bytes each.
  EXPECT_EQ(r.out, "09:00" + kDash + "10:00  " + std::string(66, 'x') + "\xE2\x80\xA6\n");
}

TEST_F(CalvdbAgendaTest, WrongUsageExitsWith2) {
  // Dates that do not exist, missing values, day counts beyond either end of the range, and
  // options that belong to the other command or clash with --next.
  const std::vector<std::vector<std::string>> cases = {
      {"agenda", "--from", "2027-02-30"}, {"agenda", "--from"},           {"agenda", "--days", "0"},
      {"agenda", "--days", "367"},        {"agenda", "--format", "xml"},  {"agenda", "--next", "--days", "2"},
      {"agenda", "--within", "5"},        {"remind", "--within", "ten"},  {"remind", "--from", "today"},
      {"agenda", "extra"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    const testing::Ran r = Calvdb(args);
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("calvdb: ", 0), 0u) << r.err;
  }
}

TEST_F(CalvdbAgendaTest, NextExitsWith1WhenNothingIsToCome) {
  const testing::Ran empty = Calvdb({"agenda", "--next"});
  EXPECT_EQ(empty.rc, 1);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "APPTS.DAT"));  // reading creates no table
  const LocalClock past = FromNow(-3 * 3600);
  // The end must stay within the day: a start at 23:59 is 86340, and 60 more reaches 86400, so
  // that appointment gets no end.
  Appt(past.day, past.seconds, past.seconds + 60 < 86400 ? past.seconds + 60 : NoTime, "long gone");
  EXPECT_EQ(Calvdb({"agenda", "--next"}).rc, 1);
  // Late in the evening this falls on tomorrow, so the day comes from the same clock as the time.
  const LocalClock soon = FromNow(2 * 3600);
  Appt(soon.day, soon.seconds, NoTime, "Budget review");
  const testing::Ran next = Calvdb({"agenda", "--next"});
  EXPECT_EQ(next.rc, 0);
  EXPECT_NE(next.out.find(ClockText(soon.seconds) + "        Budget review\n"), std::string::npos) << next.out;
  EXPECT_EQ(std::count(next.out.begin(), next.out.end(), '\n'), 1);
  const testing::Ran json = Calvdb({"agenda", "--next", "--format=json"});
  EXPECT_EQ(json.rc, 0);
  EXPECT_NE(json.out.find("\"topic\":\"Budget review\""), std::string::npos);
}

TEST_F(CalvdbAgendaTest, RemindExitsWith0WhenSomethingIsDue) {
  EXPECT_EQ(Calvdb({"remind"}).rc, 1);
  const LocalClock soon = FromNow(5 * 60);  // starts in 5 to 6 minutes
  Appt(soon.day, soon.seconds, NoTime, "Call Kim");
  const testing::Ran within = Calvdb({"remind", "--within", "10"});
  EXPECT_EQ(within.rc, 0) << within.err;
  EXPECT_NE(within.out.find("Call Kim"), std::string::npos);
  // The start is at least 5 minutes off, so leads of 2 and 3 minutes fall short of it even if the
  // test takes a while.
  EXPECT_EQ(Calvdb({"remind", "--within", "2"}).rc, 1);
  EXPECT_EQ(Calvdb({"remind"}).rc, 0);  // the default lead is 10 minutes
  Config("[reminders]\nlead = 3\n");
  const testing::Ran lead = Calvdb({"remind"});
  EXPECT_EQ(lead.rc, 1);
  EXPECT_EQ(lead.out, "");
  Config("[reminders]\nlead = 3\nbad line\n");  // ignored: the default again
  const testing::Ran bad = Calvdb({"remind", "--format", "json"});
  EXPECT_EQ(bad.rc, 0);
  EXPECT_NE(bad.err.find("line 3"), std::string::npos);
  EXPECT_NE(bad.out.find("\"topic\":\"Call Kim\""), std::string::npos);
}

}  // namespace
}  // namespace calvora
