/*
 * Checks the CP437 conversions in both directions, from single characters to whole strings. Both
 * the UTF-8 and the plain ASCII form of terminal text are covered, as is input that has no CP437
 * equivalent.
 */
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
  // Starts at 1 because 0x00 becomes a space, which converts back to 0x20.
  for (int b = 1; b < 256; ++b) {
    auto back = unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b)));
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(back) << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(cp437ToUnicode(0x00), U' ');
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t b;
    char32_t cp;
  } cases[] = {{0x01, 0x263A}, {0x1A, 0x2192}, {0x7F, 0x2302}, {0x82, 0x00E9},
               {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xDB, 0x2588},
               {0xE1, 0x00DF}, {0xFA, 0x00B7}, {0xFF, 0x00A0}, {'A', 'A'}};
  for (const auto& c : cases) EXPECT_EQ(cp437ToUnicode(c.b), c.cp) << int(c.b);
  EXPECT_EQ(unicodeToCp437(0x03B2), 0xE1);  // β looks like ß
  EXPECT_FALSE(unicodeToCp437(0x20AC));     // €
}

TEST(Cp437, TextConversions) {
  EXPECT_EQ(cp437ToTerminal("\x82t\xc4", true), "\xc3\xa9t\xe2\x94\x80");
  // One ASCII character per byte: the accent is lost, and line, corner and shade become - + | #.
  EXPECT_EQ(cp437ToTerminal("\x82t\xc4\xc9\xba\xb0", false), "et-+|#");
  // Unknown characters and malformed bytes are dropped; the rest is kept.
  EXPECT_EQ(utf8ToCp437("caf\xc3\xa9 \xe2\x82\xac" "5 \xc0\xaf \xe2\x94"), "caf\x82 5  ");
  EXPECT_EQ(utf8ToCp437("\xf0\x9f\x98\x80" "ok"), "ok");
  for (int b = 0; b < 256; ++b) {
    char c = cp437AsciiStandIn(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
  }
}

TEST(Cp437, Utf8Encoding) {
  std::string s;
  appendUtf8(s, 0x41);
  appendUtf8(s, 0xE9);
  appendUtf8(s, 0x2500);
  appendUtf8(s, 0x1F600);
  // A lone surrogate has no valid UTF-8 form; U+FFFD (EF BF BD) is appended instead.
  appendUtf8(s, 0xD800);
  EXPECT_EQ(s, "A\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80\xef\xbf\xbd");
}

}  // namespace
}  // namespace calvora
