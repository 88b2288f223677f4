#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cctype>

namespace calvora {
namespace {

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
  for (int b = 1; b < 256; ++b) {
    auto back = unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b)));
    ASSERT_TRUE(back) << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(cp437ToUnicode(0x00), U' ');
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t b;
    char32_t cp;
  } cases[] = {{0x01, 0x263A}, {0x1A, 0x2192}, {0x7F, 0x2302}, {0x82, 0x00E9}, {0xB3, 0x2502}, {0xC4, 0x2500},
               {0xC9, 0x2554}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFA, 0x00B7}, {0xFF, 0x00A0}, {'A', 'A'}};
  for (const auto& c : cases) EXPECT_EQ(cp437ToUnicode(c.b), c.cp) << int(c.b);
  EXPECT_EQ(unicodeToCp437(0x03B2), 0xE1);  // β looks like ß
  EXPECT_FALSE(unicodeToCp437(0x20AC));     // €
}

TEST(Cp437, TextConversions) {
  EXPECT_EQ(cp437ToTerminal("\x82t\xc4", true), "\xc3\xa9t\xe2\x94\x80");
  EXPECT_EQ(cp437ToTerminal("\x82t\xc4\xc9\xba\xb0", false), "et-+|#");
  // Unknown characters and malformed bytes are dropped; the rest is kept.
  EXPECT_EQ(utf8ToCp437("caf\xc3\xa9 \xe2\x82\xac"
                        "5 \xc0\xaf \xe2\x94"),
            "caf\x82 5  ");
  EXPECT_EQ(utf8ToCp437("\xf0\x9f\x98\x80"
                        "ok"),
            "ok");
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
  appendUtf8(s, 0xD800);
  EXPECT_EQ(s, "A\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80\xef\xbf\xbd");
}

// One upper-case rule: pairs the code page holds map to their capital, the
// accented letters without one to the ASCII capital of their letter, and a
// capital is its own capital.
TEST(Cp437, UpperCase) {
  struct Pair {
    uint8_t lower, upper;
  } pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
               {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0x83, 'A'},  {0x85, 'A'},
               {0x88, 'E'},  {0x8A, 'E'},  {0x8B, 'I'},  {0x93, 'O'},  {0x96, 'U'},  {0x98, 'Y'},
               {0xA0, 'A'},  {0xA1, 'I'},  {0xA2, 'O'},  {0xA3, 'U'}};
  for (const Pair& p : pairs) EXPECT_EQ(cp437UpperCase(p.lower), p.upper) << int(p.lower);
  for (int c = 0; c < 256; ++c) {
    uint8_t u = cp437UpperCase(static_cast<uint8_t>(c));
    EXPECT_EQ(cp437UpperCase(u), u) << c;  // a capital stays
    // The capital is the same letter: their ASCII stand-ins agree in case.
    char s = cp437AsciiStandIn(static_cast<uint8_t>(c));
    bool letter = (c >= 'a' && c <= 'z') || (c >= 128 && c <= 165 && (c < 0x9B || c > 0x9F));
    if (letter && std::isalpha(static_cast<unsigned char>(s))) {
      EXPECT_EQ(std::toupper(static_cast<unsigned char>(s)), cp437AsciiStandIn(u)) << c;
    }
    if (c < 'a' || (c > 'z' && c < 128) || c > 165) {
      EXPECT_EQ(u, c) << c;
    }
  }
}

}  // namespace
}  // namespace calvora
