/*
 * Checks both directions of the control text conversion against fixed cases, and then that
 * decoding undoes encoding for every byte value.
 */
#include "config/control_text.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

// "{" is 123, one past "z", so it marks the upper limit of the plain range, as the blank does for
// the lower.
TEST(ControlTextTest, EncodeShowsOnlyBangToZAsThemselves) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"\x1b&l1O\x1b(10U", "/027&l1O/027(10U"}, {"a/b", "a//b"}, {" !z{", "/032!z/123"},
      {std::string("\0\xff", 2), "/000/255"},   {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeControl(c.bytes), c.text) << c.text;
}

// For "/27E" the three characters are not all digits, so the E is swallowed too and one zero byte
// remains.
TEST(ControlTextTest, DecodeReadsCodesOfUpToThreeDigits) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {"/027E",
       "\x1b"
       "E"},
      {"a//b", "a/b"},
      {"/27", "\x1b"},  // fewer digits at the end
      {"/2", "\x02"},
      {"/", std::string(1, '\0')},     // a sign at the very end
      {"/27E", std::string(1, '\0')},  // not all digits: 0, four places on
      {"/abcX", std::string("\0X", 2)},
      {"/300", "\x2c"},  // low 8 bits of 300
      {"/999x", "\xe7x"},
      {"//027", "/027"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeControl(c.text), c.bytes) << c.text;
}

TEST(ControlTextTest, EveryByteSurvivesEncodeThenDecode) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(DecodeControl(EncodeControl(all)), all);
}

}  // namespace
}  // namespace calvora
