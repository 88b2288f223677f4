/*
 * Drives the text helpers through tables of inputs and expected results that set edge values
 * beside ordinary ones: negative widths, decimal halves that binary cannot hold, bytes above 127
 * and overlapping areas. The tests share no state, so their order does not matter.
 */
#include "datetime/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace calvora {
namespace {

TEST(NumberTextTest, Integers) {
  struct Case {
    long value;
    int width;
    const char* expected;
  };
  // A width smaller than the text leaves it whole (12345 in 3), and a negative width pads nothing.
  const Case cases[] = {{0, 0, "0"},         {-5, 0, "-5"},  {42, 5, "   42"},
                        {12345, 3, "12345"}, {-7, 3, " -7"}, {7, -2, "7"}};
  for (const Case& c : cases) EXPECT_EQ(IntToText(c.value, c.width), c.expected) << c.value;
  // LONG_MIN has no positive counterpart in long, so code that negates first and then converts
  // would overflow here.
  EXPECT_EQ(IntToText(LONG_MIN), std::to_string(LONG_MIN));
}

TEST(NumberTextTest, RealsRoundHalfAwayFromZero) {
  struct Case {
    double value;
    int width, decimals;
    const char* expected;
  };
  // 2.675 and 1.005 are stored slightly below their written form, so rounding the exact binary
  // value would give 2.67 and 1.00; rounding the 15 significant digits gives 2.68 and 1.01. A
  // result that rounds to zero loses its minus (-0.001 gives 0.00), and decimals of -1 count as 0,
  // so 3.7 gives 4.
  const Case cases[] = {
      {8.5, 0, 2, "8.50"},
      {8.5, 6, 1, "   8.5"},
      {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},
      {0.5, 0, 0, "1"},
      {0.125, 0, 2, "0.13"},
      {2.675, 0, 2, "2.68"},
      {1.005, 0, 2, "1.01"},
      {9.995, 0, 2, "10.00"},
      {999.9996, 0, 3, "1000.000"},
      {0.005, 0, 2, "0.01"},
      {0.0049, 0, 2, "0.00"},
      {-0.001, 0, 2, "0.00"},
      {0.0, 0, 2, "0.00"},
      {-0.0, 0, 0, "0"},
      {123.456, 10, 2, "    123.46"},
      {1234567.891, 0, 2, "1234567.89"},
      {1e-5, 0, 6, "0.000010"},
      {3.7, 0, -1, "4"},
      {12.0, 2, 2, "12.00"},
      {1e20, 0, 0, "100000000000000000000"},
      {0.1, 0, 20, "0.10000000000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RealToText(c.value, c.width, c.decimals), c.expected)
        << c.value << " " << c.width << " " << c.decimals;
  EXPECT_EQ(RealToText(std::numeric_limits<double>::quiet_NaN(), 5, 2), "  NaN");
  EXPECT_EQ(RealToText(-HUGE_VAL, 0, 2), "-Inf");
  // The largest double is about 1.8e308, which needs 309 digits before the point; a fixed buffer
  // must allow for that.
  EXPECT_EQ(RealToText(std::numeric_limits<double>::max(), 0, 0).size(), 309u);
}

TEST(PaddingTest, ReplicatePadTrim) {
  EXPECT_EQ(Replicate('-', 3), "---");
  EXPECT_EQ(Replicate('-', 0), "");
  EXPECT_EQ(Replicate('-', -4), "");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  EXPECT_EQ(PadRight("abcdef", 4), "abcdef");
  EXPECT_EQ(PadLeft("ab", 4), "  ab");
  EXPECT_EQ(PadLeft("abcdef", 4), "abcdef");
  EXPECT_EQ(PadLeft("", 2), "  ");
  struct Case {
    const char* in;
    const char* out;
  };
  // Blanks alone are trimmed: the tab in front of x stays.
  for (Case c : {Case{"  a b  ", "a b"}, {"", ""}, {"    ", ""}, {"x", "x"}, {"\tx ", "\tx"}})
    EXPECT_EQ(Trim(c.in), c.out) << "[" << c.in << "]";
}

TEST(UpCaseTest, AsciiAndCountryTable) {
  struct Case {
    uint8_t in, out;
  };
  const Case cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'`', '`'},   {'@', '@'},   {0x80, 0x80},
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'},  {0x84, 0x8E}, {0x85, 'A'},  {0x86, 0x8F}, {0x87, 0x80},
      {0x88, 'E'},  {0x8B, 'I'},  {0x91, 0x92}, {0x93, 'O'},  {0x94, 0x99}, {0x96, 'U'},  {0x98, 'Y'},
      {0x9B, 0x9B}, {0xA0, 'A'},  {0xA1, 'I'},  {0xA2, 'O'},  {0xA3, 'U'},  {0xA4, 0xA5}, {0xA5, 0xA5},
      {0xA6, 0xA6}, {0xE1, 0xE1}, {0xFF, 0xFF}, {0x00, 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(UpCaseChar(c.in), c.out) << int{c.in};
  // Running over all 256 values shows that a second pass changes nothing, and that bytes above 165
  // map to themselves.
  for (int c = 0; c < 256; ++c) {
    const uint8_t up = UpCaseChar(static_cast<uint8_t>(c));
    EXPECT_EQ(UpCaseChar(up), up) << c;  // capitals stay capitals
    if (c > 165) {
      EXPECT_EQ(up, c);
    }
  }
  EXPECT_EQ(UpCase("Gr\x81\xA4 x1"), "GR\x9A\xA5 X1");
}

TEST(MoveBytesTest, OverlapsBothWays) {
  char buf[] = "abcdefgh";
  // The target lies above the source, so a plain forward copy would overwrite 'c' before reading
  // it. Moving "abcde" to offset 2 must give "ababcdeh".
  MoveBytes(buf + 2, buf, 5);
  EXPECT_STREQ(buf, "ababcdeh");
  // Now the target lies below the source: the five bytes "bcdeh" from offset 3 go to the front,
  // and the old tail "deh" remains.
  MoveBytes(buf, buf + 3, 5);
  EXPECT_STREQ(buf, "bcdehdeh");
  // A null source is accepted when the length is 0.
  MoveBytes(buf, nullptr, 0);
  EXPECT_STREQ(buf, "bcdehdeh");
}

TEST(CompareTest, TextsAndBytesAsUnsigned) {
  struct Case {
    std::string a, b;
    int expected;
  };
  // The strings built with an explicit length keep their zero byte, where a plain literal would
  // end. They show that the comparison goes by length and does not stop at a zero.
  const Case cases[] = {
      {"abc", "abc", 0},
      {"abc", "abd", -1},
      {"abd", "abc", 1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"", "", 0},
      {"", "a", -1},
      {"\x80", "a", 1},
      {"a", "\xFF", -1},
      {std::string("a\0b", 3), std::string("a\0c", 3), -1},
      {std::string("a\0", 2), "a", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareText(c.a, c.b), c.expected) << c.a << "|" << c.b;
  const uint8_t x[] = {1, 2, 0x90}, y[] = {1, 2, 0x10};
  EXPECT_EQ(CompareBytes(x, y, 3), 1);
  EXPECT_EQ(CompareBytes(y, x, 3), -1);
  // The arrays differ in the third byte alone, so a length of 2 finds them equal.
  EXPECT_EQ(CompareBytes(x, y, 2), 0);
  EXPECT_EQ(CompareBytes(x, y, 0), 0);
}

}  // namespace
}  // namespace calvora
