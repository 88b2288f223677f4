#include "resident/hot_key_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvora::resident {
namespace {

// Low byte 0x0F is the scan code, high byte 0x08 the shift state.
constexpr uint16_t kAltTab = 0x080F;

struct FilterCase {
  std::string in, out;
  int hits;
};

// Each case fed in one read (held bytes flushed after): what passes and how
// many hot keys were seen.
void ExpectFiltered(uint16_t hotKey, const std::vector<FilterCase>& cases) {
  for (const FilterCase& c : cases) {
    HotKeyFilter f(hotKey, 25);
    int hits = 0;
    std::string out = f.feed(c.in, 0, hits);
    out += f.flush(0, true);
    EXPECT_EQ(out, c.out) << testing::PrintToString(c.in);
    EXPECT_EQ(hits, c.hits) << testing::PrintToString(c.in);
  }
}

TEST(HotKeyFilterTest, AltTabIsTakenOutAndEveryOtherKeyPassesUnchanged) {
  ExpectFiltered(kAltTab, {
                              {"\x1b\t", "", 1},        // Alt+Tab
                              {"\x1b[27;3;9~", "", 1},  // Alt+Tab with modifyOtherKeys
                              {"\x1b[9;3u", "", 1},
                              {"\t", "\t", 0},                      // Tab
                              {"\x1b[27;7;9~", "\x1b[27;7;9~", 0},  // Ctrl+Alt+Tab
                              {"\x1b[9;7u", "\x1b[9;7u", 0},
                              {"ls -l\r", "ls -l\r", 0},
                              {"\x1b[A\x1b"
                               "OB",
                               "\x1b[A\x1b"
                               "OB",
                               0},  // arrows
                              {"a\x1b\tb", "ab", 1},
                              {"\xc3\xa9\x1b\t\x1b\t", "\xc3\xa9", 2},
                              {"\x1b"
                               "x",
                               "\x1b"
                               "x",
                               0},  // Alt+X
                          });
}

// A one-byte hot key (Ctrl+P) is found wherever it stands in a read.
TEST(HotKeyFilterTest, AOneByteHotKeyIsTakenOutOfABatchOfInput) {
  constexpr uint16_t kCtrlP = 0x0419;
  ExpectFiltered(kCtrlP, {
                             {"\x10", "", 1},
                             {"x\x10", "x", 1},
                             {"\x10y", "y", 1},
                             {"ab\x10\x10"
                              "cd\x10",
                              "abcd", 3},
                             {"\xc3\xa9\x10\x1b[A", "\xc3\xa9\x1b[A", 1},
                             {"p\x1bp", "p\x1bp", 0},  // Alt+P, and p, are not Ctrl+P
                         });
}

TEST(HotKeyFilterTest, APrefixIsHeldForTheEscDelayOnly) {
  HotKeyFilter f(kAltTab, 25);
  int hits = 0;
  EXPECT_EQ(f.feed("\x1b", 100, hits), "");
  ASSERT_TRUE(f.deadline());
  EXPECT_EQ(*f.deadline(), 125);
  EXPECT_EQ(f.flush(124), "");
  EXPECT_EQ(f.flush(125), "\x1b") << "a lone Esc goes on";
  EXPECT_FALSE(f.deadline());
  // Cut between two reads, still the hot key.
  EXPECT_EQ(f.feed("\x1b[27;", 200, hits), "");
  // The held "\x1b[27;" and the new "3;9~" make up the whole sequence; only the x is left to pass
  // on.
  EXPECT_EQ(f.feed("3;9~x", 210, hits), "x");
  EXPECT_EQ(hits, 1);
  f.disable();
  EXPECT_EQ(f.feed("\x1b\t", 300, hits), "\x1b\t");
}

}  // namespace
}  // namespace calvora::resident
