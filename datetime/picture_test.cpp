/*
 * Checks formatting and parsing of dates and times through pictures, mostly with tables of a
 * picture, an input and the expected result. The functions under test read global settings, so the
 * fixture saves those the tests change, pins the current month and year before the test body and
 * puts the saved values back afterwards. Round-trip tests then format values and parse the text
 * back.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "datetime/datetime.h"

namespace calvora {
namespace {

// Pins the settings the pictures read, and restores them afterwards.
class PictureTest : public ::testing::Test {
 protected:
  // A picture without a year or month field falls back to these two, so the expected dates need
  // them fixed.
  void SetUp() override {
    CurrentYear = 2026;
    CurrentMonth = 5;
  }
  void TearDown() override {
    CenturyThreshold = saved_threshold_;
    DateSeparator = saved_date_sep_;
    TimeSeparator = saved_time_sep_;
    UpperAmPm = saved_upper_;
    MonthNames = saved_months_;
    CurrentYear = saved_year_;
    CurrentMonth = saved_month_;
  }

 private:
  // These initialisers run when gtest builds the fixture for a test, before SetUp overwrites the
  // current year and month. A test that changes a further setting needs it saved here and restored
  // in TearDown.
  int16_t saved_threshold_ = CenturyThreshold;
  char saved_date_sep_ = DateSeparator;
  char saved_time_sep_ = TimeSeparator;
  bool saved_upper_ = UpperAmPm;
  std::array<std::string, 12> saved_months_ = MonthNames;
  int saved_year_ = CurrentYear;
  int saved_month_ = CurrentMonth;
};

// Day 0 is 1 January 1600, a Saturday. The 392 years up to 1992 hold 95 leap days, so 392 * 365 +
// 95 = 143175.
constexpr DayNumber kJan1st1992 = 143175;  // a Wednesday

struct FormatDateCase {
  const char* picture;
  DayNumber day;
  const char* expected;
};

// Numbers are copied into a field from the right. A blank left of the number becomes 0 under a
// lower-case letter and stays blank under a capital, so month 1 gives 01 only for mm. Names start
// at the left, lose what does not fit and are capitalised only under capitals: wWw turns Wed into
// WEd.
TEST_F(PictureTest, FormatDateFieldsAndCaseRules) {
  const DayNumber may5th = DayNumberOf(5, 5, 1992);
  const DayNumber sep30th = DayNumberOf(30, 9, 2026);
  const FormatDateCase cases[] = {
      {"mm/dd/yy", kJan1st1992, "01/01/92"},
      {"MM/DD/YY", kJan1st1992, " 1/ 1/92"},
      {"nnn dd, yyyy", kJan1st1992, "Jan 01, 1992"},
      {"www", kJan1st1992, "Wed"},
      {"WWW", kJan1st1992, "WED"},
      {"wWw", kJan1st1992, "WEd"},
      {"mm/dd/yy ", kJan1st1992, "01/01/92 "},
      {"mm/yy", sep30th, "09/26"},
      {"m", DayNumberOf(1, 12, 1992), "2"},  // rightmost digits kept
      {"y", kJan1st1992, "2"},
      {"yyyyyy", kJan1st1992, "001992"},
      {"YYYYYY", kJan1st1992, "  1992"},
      {"nnnnnnnnnn|", kJan1st1992, "January   |"},  // padded to the field
      {"nn", sep30th, "Se"},                        // cut to the field
      {"NNNNNNNNN", sep30th, "SEPTEMBER"},
      {"wwwwwwwww", sep30th, "Wednesday"},
      {"dd.mm.yyyy", may5th, "05.05.1992"},
      {"Mm/dd", may5th, "M5/05"},  // first lower-case run wins
      {"mM/dd", may5th, "05/05"},  // one run of either case
      {"dd/mm/yy www", 0, "01/01/00 Sat"},
      {"mm/dd/yyyy", kLastDay, "12/31/3999"},
      {"", kJan1st1992, ""},
      {"x-ab", kJan1st1992, "x-ab"},  // no field letters
      {"mm/dd/yy", NoDate, "  /  /  "},
      {"nnn dd, yyyy (www)", NoDate, "      ,      (   )"},
      {"MM/dd/YY", kLastDay + 1, "  /  /  "},  // out of range is absent
  };
  for (const FormatDateCase& c : cases)
    EXPECT_EQ(FormatDate(c.picture, c.day), c.expected) << c.picture << " " << c.day;
}

TEST_F(PictureTest, FormatDmyOfInvalidDatesAndWidening) {
  // An impossible date still prints its numbers as given, but it has no weekday, so that field
  // fills with blanks.
  EXPECT_EQ(FormatDMY("dd/mm/yy www", 31, 2, 1992), "31/02/92    ");
  EXPECT_EQ(FormatDMY("nnn", 13, 13, 1992), "   ");
  EXPECT_EQ(FormatDMY("mm", 0, 0, 0), "00");
  EXPECT_EQ(FormatDMY("mm", 1, -1, 1992), "-1");
  EXPECT_EQ(FormatDMY("yyyy www", 1, 1, 92), "1992 Wed");
  CenturyThreshold = 1950;
  EXPECT_EQ(FormatDMY("yyyy www", 1, 1, 5), "2005 Sat");
}

TEST_F(PictureTest, DateSeparatorAndLongPictures) {
  DateSeparator = '-';
  EXPECT_EQ(FormatDate("mm/dd/yy", kJan1st1992), "01-01-92");
  EXPECT_EQ(FormatDate("mm/dd/yy", NoDate), "  -  -  ");
  // The 36 dots and yyyy use up the 40 characters kept of a picture, so mm is cut off before any
  // field is filled.
  const std::string long_picture = std::string(36, '.') + "yyyy" + "mm";
  EXPECT_EQ(FormatDate(long_picture, kJan1st1992), std::string(36, '.') + "1992");
}

TEST_F(PictureTest, FormatDateNamesFollowTheSettings) {
  MonthNames[0] = "janvier";
  EXPECT_EQ(FormatDate("nnnnnnnn", kJan1st1992), "janvier ");
  EXPECT_EQ(FormatDate("NNNNNNN", kJan1st1992), "JANVIER");
  // The typed name and the month name are both put in capitals and cut to the field's three
  // characters, so JAN matches janvier.
  EXPECT_EQ(ParseDate("nnn", "JAN"), DayNumberOf(1, 1, 2026));
}

struct ParseDateCase {
  const char* picture;
  const char* text;
  DayNumber expected;
};

// A field the picture lacks takes its default: day 1, the current month or the current year. All
// fields do so when text and picture differ in length, so 1/5/92 under mm/dd/yy gives 1 May 2026.
// A field that is present but blank or unreadable becomes -1 and refuses the date. The mm field is
// read only when the picture has no month name field.
TEST_F(PictureTest, ParseDateReadsFieldsOrDefaults) {
  const DayNumber first_of_current = DayNumberOf(1, 5, 2026);
  const ParseDateCase cases[] = {
      {"mm/dd/yy", "01/01/92", kJan1st1992},
      {"mm/dd/yy", " 1/ 1/92", kJan1st1992},  // blanks dropped
      {"mm/dd/yy", "1 /1 /92", kJan1st1992},
      {"mm/dd/yyyy", "12/31/3999", kLastDay},
      {"mm/dd/yy", "01/01/00", DayNumberOf(1, 1, 1900)},
      {"mm/dd/yy", "02/30/92", NoDate},
      {"mm/dd/yy", "  /  /  ", NoDate},  // blank fields read as -1
      {"mm/dd/yy", "01/  /92", NoDate},
      {"mm/dd/yy", "ab/01/92", NoDate},
      {"mm/dd/yy", "+1/01/92", NoDate},
      {"mm/dd/yy", "1/5/92", first_of_current},  // length differs
      {"mm/dd/yy", "01/05/1992", first_of_current},
      {"mm/dd", "03/04", DayNumberOf(4, 3, 2026)},  // year absent
      {"dd", "15", DayNumberOf(15, 5, 2026)},       // month absent
      {"", "", first_of_current},
      {"yyyy", "0092", DayNumberOf(1, 5, 1992)},  // 92 is widened
      {"yyyy", "1599", NoDate},
      {"www mm/dd/yy", "xyz 01/01/92", kJan1st1992},  // weekdays are not read
      {"Mm/dd/yy", "01/01/92", kJan1st1992},          // run starts at either case
      {"nnn dd yyyy", "feb 29 2000", DayNumberOf(29, 2, 2000)},
      {"nnn dd yyyy", "FEB 29 2000", DayNumberOf(29, 2, 2000)},
      {"NNN dd yyyy", "Feb 30 2000", NoDate},
      {"nnn dd yyyy", "Fev 01 2000", NoDate},  // unknown name, m not read
      {"nnn mm/dd", "    03/04", NoDate},      // blank name is -1 too
      {"nnnnnnnnn dd", "September 01", DayNumberOf(1, 9, 2026)},
      {"nnnnnnnnn dd", "Sep       01", NoDate},
      {"dd nn", "01 ju", DayNumberOf(1, 6, 2026)},  // first match: June
      {"dd/mm/yyyyyyyyyyyy", "01/01/000000001992", kJan1st1992},
      {"dd/mm/yyyyyyyyyyyy", "01/01/999999999999", NoDate},  // too large for an int
  };
  for (const ParseDateCase& c : cases)
    EXPECT_EQ(ParseDate(c.picture, c.text), c.expected) << c.picture << " / " << c.text;
}

// The outputs are written even when the date is refused, with -1 for the blank month. The year
// stays 92 because widening comes later.
TEST_F(PictureTest, ParseDmyGivesTheFieldsAsRead) {
  int d = 0, m = 0, y = 0;
  EXPECT_TRUE(ParseDMY("mm/dd/yy", "03/04/92", &d, &m, &y));
  EXPECT_EQ(std::tuple(d, m, y), std::tuple(4, 3, 92));
  EXPECT_FALSE(ParseDMY("mm/dd/yy", "  /04/92", &d, &m, &y));
  EXPECT_EQ(std::tuple(d, m, y), std::tuple(4, -1, 92));
  CenturyThreshold = 1950;
  EXPECT_EQ(ParseDate("mm/dd/yy", "01/01/49"), DayNumberOf(1, 1, 2049));
}

// Picture and text are cut to 40 characters before their lengths are compared. That removes mm and
// 12, and it lets the 46-character text match the 42-character picture.
TEST_F(PictureTest, ParseDateCutsTextsToFortyCharacters) {
  const std::string picture = std::string(38, '.') + "dd" + "mm";
  const std::string text = std::string(38, '.') + "07" + "12";
  EXPECT_EQ(ParseDate(picture, text), DayNumberOf(7, 5, 2026));  // month cut away
  EXPECT_EQ(ParseDate(picture, text + "junk"), DayNumberOf(7, 5, 2026));
}

TEST_F(PictureTest, DatesRoundTripThroughTheDialogPicture) {
  // The pictures need a four-digit year, since two digits would not tell the centuries apart.
  for (DayNumber n = 0; n <= kLastDay; n += 97) {
    ASSERT_EQ(ParseDate("mm/dd/yyyy", FormatDate("mm/dd/yyyy", n)), n);
    ASSERT_EQ(ParseDate("dd nnn yyyy", FormatDate("dd nnn yyyy", n)), n);
  }
}

struct FormatTimeCase {
  const char* picture;
  DaySeconds time;
  const char* expected;
};

// Seconds since midnight, so At(13, 5) is 13 * 3600 + 5 * 60 = 47100. The arguments are not
// range-checked.
constexpr DaySeconds At(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

// A lower-case t in the picture turns on the 12-hour clock, where hour 0 shows as 12 and hour 13
// as 1. An absent time blanks the number fields but still gets its mark.
TEST_F(PictureTest, FormatTimeTwelveHourClockAndFields) {
  const FormatTimeCase cases[] = {
      {"hh:mm te", At(13, 5), "01:05 pm"},
      {"hh:mm te", At(0, 30), "12:30 am"},
      {"hh:mm te", At(12, 0), "12:00 pm"},
      {"hh:mm te", At(11, 59), "11:59 am"},
      {"hh:mm te", At(23, 59), "11:59 pm"},
      {"hh:mm te", NoTime, "  :   am"},
      {"hh:mm te ", At(9, 30), "09:30 am "},
      {"te hh:mm", At(13, 5), "pm 01:05"},  // "e" written after the minutes
      {"hh:mm e", At(13, 5), "13:05 e"},    // no "t": "e" is not treated
      {"hh:mm:ss", At(23, 59, 59), "23:59:59"},
      {"hh:mm:ss", At(1, 1, 1), "01:01:01"},
      {"HH:MM", At(9, 5), " 9: 5"},
      {"hh:mm  ", At(0, 0), "00:00  "},
      {"hh:mm", NoTime, "  :  "},
      {"hh:mm", kSecondsPerDay, "  :  "},
      {"h", At(23, 0), "3"},
      {"", At(1, 0), ""},
  };
  for (const FormatTimeCase& c : cases)
    EXPECT_EQ(FormatTime(c.picture, c.time), c.expected) << c.picture << " " << c.time;
}

TEST_F(PictureTest, FormatTimeSettings) {
  UpperAmPm = true;
  TimeSeparator = '.';
  EXPECT_EQ(FormatTime("hh:mm te", At(13, 5)), "01.05 PM");
  EXPECT_EQ(FormatTime("hh:mm te", NoTime), "  .   AM");
}

struct ParseTimeCase {
  const char* picture;
  const char* text;
  DaySeconds expected;
};

// 09:30 pm is 9 + 12 = 21 hours, or 21 * 3600 + 30 * 60 = 77400 seconds. When the lengths differ
// all number fields read 0, and only the marks can still refuse the text.
TEST_F(PictureTest, ParseTimeAmPmAndFields) {
  const ParseTimeCase cases[] = {
      {"hh:mm te", "09:30 am", 34200},
      {"hh:mm te", "09:30 pm", 77400},
      {"hh:mm te", "12:15 am", 900},
      {"hh:mm te", "12:15 pm", At(12, 15)},
      {"hh:mm te", "00:15 pm", At(12, 15)},  // 0 gains 12 in the afternoon
      {"hh:mm te", "13:30 pm", NoTime},
      {"hh:mm te", "13:30 am", NoTime},
      {"hh:mm te", "00:15 am", NoTime},  // the morning has no hour 0
      {"hh:mm te", "09:30 AM", 34200},
      {"hh:mm te", "09:30  m", 34200},  // a blank "t" is the morning
      {"hh:mm te", "09:30 a ", 34200},
      {"hh:mm te", "09:30 xm", NoTime},
      {"hh:mm te", "09:30 ax", NoTime},
      {"hh:mm te", "  :   am", NoTime},
      {"hh:mm te", "9:30 am", NoTime},  // length differs: hour 0, "t" reads "m"
      {"hh:mm te", "9:30", NoTime},     // "t" past the end reads as blank
      {"hh:mm", "13:30", At(13, 30)},
      {"hh:mm", "1 :3 ", At(1, 3)},
      {"hh:mm", "24:00", NoTime},
      {"hh:mm", "10:60", NoTime},
      {"hh:mm", "ab:00", NoTime},
      {"hh:mm", "  :  ", NoTime},
      {"hh:mm:ss", "23:59:59", 86399},
      {"hh:mm:ss", "23:59:60", NoTime},
      {"hh:mm e", "10:30 x", NoTime},  // "e" is checked even without "t"
      {"hh:mm e", "10:30 M", At(10, 30)},
      {"mm", "45", At(0, 45)},  // absent hours read 0
      {"", "", 0},
  };
  for (const ParseTimeCase& c : cases)
    EXPECT_EQ(ParseTime(c.picture, c.text), c.expected) << c.picture << " / " << c.text;
}

// The hours come out already converted, so 12 am gives 0 and 7 pm gives 19.
TEST_F(PictureTest, ParseHmsGivesTwentyFourHours) {
  int h = 0, m = 0, s = 0;
  EXPECT_TRUE(ParseHMS("hh:mm te", "12:15 am", &h, &m, &s));
  EXPECT_EQ(std::tuple(h, m, s), std::tuple(0, 15, 0));
  EXPECT_TRUE(ParseHMS("hh:mm te", "07:05 pm", &h, &m, &s));
  EXPECT_EQ(std::tuple(h, m, s), std::tuple(19, 5, 0));
}

TEST_F(PictureTest, EveryMinuteRoundTripsThroughTimePictures) {
  for (bool upper : {false, true}) {
    UpperAmPm = upper;
    // The pictures carry no seconds, so only whole minutes can come back unchanged.
    for (DaySeconds t = 0; t < kSecondsPerDay; t += 60) {
      ASSERT_EQ(ParseTime("hh:mm te", FormatTime("hh:mm te", t)), t) << upper;
      ASSERT_EQ(ParseTime("hh:mm", FormatTime("hh:mm", t)), t);
    }
  }
}

}  // namespace
}  // namespace calvora
