/*
 * Tests the record's exchange with a configuration block, the checks on a confirmed record and the
 * reading of hot key text. The exchange is run once unchanged and once with edited fields; the
 * checks run through a table in which each refused row names a fragment of its message. No dialog
 * is involved: the tests write the fields into raw record bytes themselves.
 */
#include "setup/other_parms_record.h"

#include <gtest/gtest.h>

#include "datetime/text_field.h"
#include "setup/setup_test_support.h"

namespace calvora::setup {
namespace {

using namespace other_parms_record;

TEST(OtherParmsRecord, FilledFromTheDeliveredBlockAndTakenBack) {
  std::vector<uint8_t> bytes = testing::DeliveredBlock();
  ConfigBlock block(bytes.data());
  std::vector<uint8_t> r = OtherParmsRecord(block);
  // Sizes are written as numbers here, not as the header's constants, so a change to the layout
  // constants fails the test instead of moving along with it.
  ASSERT_EQ(r.size(), 94u);
  EXPECT_EQ(GetTextField(r.data() + kDayStart, 10), "06:00 am");
  EXPECT_EQ(GetTextField(r.data() + kDayEnd, 10), "08:00 pm");
  EXPECT_EQ(GetTextField(r.data() + kHotKey, 6), "080F");
  EXPECT_EQ(GetTextField(r.data() + kSwapDirectory, 64), "C:\\");
  const std::vector<uint8_t> before = bytes;
  // Taking back an unedited record must not alter a single byte, so formatting and parsing have to
  // undo each other exactly.
  TakeOtherParmsRecord(r.data(), block);
  EXPECT_EQ(bytes, before);

  PutTextField(r.data() + kDayStart, 10, "07:30 am");
  PutTextField(r.data() + kDayEnd, 10, "05:15 pm");
  // Small letters on purpose: 12*256 + 3*16 + 11 = 3131, which is 0x0C3B.
  PutTextField(r.data() + kHotKey, 6, "0c3b");
  PutTextField(r.data() + kSwapDirectory, 64, "/var/tmp/");
  TakeOtherParmsRecord(r.data(), block);
  EXPECT_EQ(block.DayStartTime(), 7 * 3600 + 30 * 60);
  EXPECT_EQ(block.DayEndTime(), 17 * 3600 + 15 * 60);
  EXPECT_EQ(block.HotKey(), 0x0C3B);
  EXPECT_EQ(block.SwapDirectory(), "/var/tmp/");
}

// A hot key the planner could not bind, or one that takes a plain key from
// the shell, is refused; so is a day that starts after it ends.
TEST(OtherParmsProblem, RefusesWhatThePlannerCouldNotUse) {
  // Rows with several faults show the order of the checks: 0000 has neither Alt nor Ctrl, but its
  // zero scan code is reported first. 0320 holds both Shift bits, and 3 & 12 is 0, so it lacks Alt
  // and Ctrl. 080F9 still fits the six-character field and so reaches the length check. 80F is
  // refused here although HotKeyOfText alone would read it.
  struct Case {
    const char* hotKey;
    const char* start;
    const char* end;
    const char* problem;  // "" when taken
  } cases[] = {
      {"080F", "06:00 am", "08:00 pm", ""},
      {"080f", "06:00 am", "06:00 am", ""},  // a day of one slot
      {"0419", "06:00 am", "08:00 pm", ""},  // Ctrl+P
      {"0C3B", "06:00 am", "08:00 pm", ""},  // Ctrl+Alt+F1
      {" 080F ", "06:00 am", "08:00 pm", ""},
      {"0000", "06:00 am", "08:00 pm", "scan code"},
      {"0859", "06:00 am", "08:00 pm", "scan code"},  // 89
      {"08FF", "06:00 am", "08:00 pm", "scan code"},
      {"0020", "06:00 am", "08:00 pm", "Alt (08) or Ctrl (04)"},  // plain "d"
      {"0220", "06:00 am", "08:00 pm", "Alt (08) or Ctrl (04)"},  // Shift+D
      {"0320", "06:00 am", "08:00 pm", "Alt (08) or Ctrl (04)"},
      {"1820", "06:00 am", "08:00 pm", "shift state"},
      {"80F", "06:00 am", "08:00 pm", "four hexadecimal digits"},
      {"080F9", "06:00 am", "08:00 pm", "four hexadecimal digits"},
      {"08G0", "06:00 am", "08:00 pm", "four hexadecimal digits"},
      {"", "06:00 am", "08:00 pm", "four hexadecimal digits"},
      {"080F", "09:00 pm", "08:00 pm", "start is later than its end"},
  };
  for (const Case& c : cases) {
    // The swap directory stays zeroed, an empty text, because OtherParmsProblem does not look at
    // it.
    std::vector<uint8_t> r(kOtherParmsRecordSize, 0);
    PutTextField(r.data() + kHotKey, 6, c.hotKey);
    PutTextField(r.data() + kDayStart, 10, c.start);
    PutTextField(r.data() + kDayEnd, 10, c.end);
    const std::string problem = OtherParmsProblem(r.data());
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << c.hotKey << " " << c.start;
    } else {
      // Looks for a fragment only, so the wording around it can change; the npos test would also
      // fail on an empty problem.
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.hotKey << " " << c.start << ": " << problem;
    }
  }
}

TEST(HotKeyOfText, DigitsWeighedByPosition) {
  // Covers the reader without the checks: "80F" is weighed from the left, "080F99" loses its last
  // two characters, and an empty text gives 0.
  const std::pair<const char*, uint16_t> cases[] = {
      {"080f", 0x080F}, {"080F", 0x080F}, {"80F", 0x80F0},  {"080F99", 0x080F},
      {"", 0},          {"0A0b", 0x0A0B}, {"FFFF", 0xFFFF}, {"0", 0},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(HotKeyOfText(text), key) << text;
  // The same key in decimal, 8*256 + 15, so the expected value does not rest on hexadecimal
  // notation.
  EXPECT_EQ(HotKeyOfText("080f"), 2063);
}

}  // namespace
}  // namespace calvora::setup
