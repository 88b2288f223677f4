/*
 * Runs the option and date readers over tables of cases, with SCOPED_TRACE naming the input of a
 * case that fails.
 */
#include "records/command_args.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

TEST(CommandArgsTest, AnOptionTakesItsValueEitherWay) {
  struct Case {
    std::vector<std::string> args;
    OptionTake take;
    std::string value;
    size_t next;  // i after the call
  };
  const Case cases[] = {
      {{"--from", "2026-03-10"}, OptionTake::Taken, "2026-03-10", 1},
      {{"--from=2026-03-10"}, OptionTake::Taken, "2026-03-10", 0},
      {{"--from="}, OptionTake::Taken, "", 0},
      {{"--from"}, OptionTake::Missing, "", 0},
      {{"--fromage"}, OptionTake::NotThis, "", 0},
      {{"--fro=x"}, OptionTake::NotThis, "", 0},
      {{"file.ics"}, OptionTake::NotThis, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    size_t i = 0;
    // A fresh empty value for each case lets the Missing and NotThis rows show that nothing was
    // stored.
    std::string value;
    EXPECT_EQ(TakeOption(c.args, i, "--from", value), c.take);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(i, c.next);
  }
}

// The refused texts each break one rule: a day the month lacks, a missing leading zero, a
// one-digit year, dashes in a month-first date, a letter among the digits, or no text.
TEST(CommandArgsTest, ADateIsIsoOrThePlannersForm) {
  // DayNumberOf takes day, month, year, so this is 10 March 2026, while the slash forms below put
  // the month first.
  const DayNumber day = DayNumberOf(10, 3, 2026);
  struct Case {
    const char* text;
    DayNumber day;
  } cases[] = {
      {"2026-03-10", day},
      {"03/10/26", DayNumberOf(10, 3, WidenYear(26))},  // as the planner reads it
      {"03/10/2026", day},
      {"1600-01-01", DayNumberOf(1, 1, 1600)},
      {"12/31/1999", DayNumberOf(31, 12, 1999)},
      {"2026-02-30", NoDate},
      {"2026-3-10", NoDate},
      {"3/10/26", NoDate},
      {"03/10/2", NoDate},
      {"03-10-26", NoDate},
      {"2026-03-1x", NoDate},
      {"", NoDate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDateOption(c.text), c.day);
  }
  // These two words depend on the clock, so they are compared with TodayNumber instead of a fixed
  // date.
  EXPECT_EQ(ParseDateOption("today"), TodayNumber());
  EXPECT_EQ(ParseDateOption("tomorrow"), TodayNumber() + 1);
}

}  // namespace
}  // namespace calvora
