/*
 * Pins down the exact bytes that ScreenRenderer appends for given buffers, terminal state and
 * wanted cursor. Most tests copy a blank previous buffer, change a few cells and pass both through
 * a helper that takes the terminal state by value, so each call starts from the same state. The
 * cursor test instead carries one state through successive calls, so its expectations depend on
 * their order.
 */
#include "platform/terminal/screen_renderer.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

CellBuffer filled(int w, int h, uint8_t attr = 0x07) {
  CellBuffer b(w, h);
  b.fill({' ', attr});
  return b;
}

// Used as both the start and the default target. A hidden cursor is not moved back after cells are
// written, so the expected strings end at the last glyph.
const CursorState kHidden{0, 0, false, CursorShape::Underline};

// Terminal state after a previous frame: cursor at (0, 0), hidden, attribute 0x07.
TerminalScreenState settled() {
  TerminalScreenState st;
  st.cursor = kHidden;
  st.cursor_known = true;
  st.attr = 0x07;
  return st;
}

std::string diff(const CellBuffer& prev, const CellBuffer& next, TerminalScreenState st,
                 CursorState cur = kHidden, RenderOptions o = {}) {
  std::string out;
  ScreenRenderer::renderState(out, &prev, next, st, cur, o);
  return out;
}

TEST(ScreenRenderer, UnchangedScreenWritesNothing) {
  CellBuffer a = filled(10, 3);
  EXPECT_EQ(diff(a, a, settled()), "");
}

TEST(ScreenRenderer, SmallDiffsExactly) {
  CellBuffer prev = filled(10, 3);
  // Cells are zero-based (x, y) while CUP is one-based row;column, so a change at (4, 1) is
  // reached with 2;5.
  struct Case {
    const char* name;
    void (*change)(CellBuffer&);
    const char* bytes;
  } cases[] = {
      {"one cell, same attribute", [](CellBuffer& b) { b.at(4, 1).ch = 'x'; }, "\x1b[2;5Hx"},
      {"one cell, new attribute",
       [](CellBuffer& b) {
         // The low nibble F gives foreground 97 and the high nibble 1 gives background 44.
         b.at(0, 0) = {'x', 0x1F};
       },
       "\x1b[97;44mx"},
      {"foreground alone changes: only it is sent",
       [](CellBuffer& b) {
         b.at(0, 0) = {'x', 0x0C};
       },
       "\x1b[91mx"},
      {"background alone changes: only it is sent",
       [](CellBuffer& b) {
         b.at(0, 0) = {'x', 0x17};
       },
       "\x1b[44mx"},
      {"two cells with a one-cell gap: the gap is written",
       [](CellBuffer& b) {
         // Two blanks cost two bytes against four for a CUF of 2, and the single blank between
         // costs one against three.
         b.at(2, 0).ch = 'a';
         b.at(4, 0).ch = 'b';
       },
       "  a b"},
      {"far cells on one row: CUF",
       [](CellBuffer& b) {
         // After 'a' the cursor is at column 1, so column 8 is 7 further: four bytes instead of
         // seven blanks.
         b.at(0, 0).ch = 'a';
         b.at(8, 0).ch = 'b';
       },
       "a\x1b[7Cb"},
      {"next row start: CR LF",
       [](CellBuffer& b) {
         b.at(8, 0).ch = 'a';
         b.at(0, 1).ch = 'b';
       },
       "\x1b[8Ca\r\nb"},
      {"last column then next row: CUP",
       [](CellBuffer& b) {
         // Writing column 9 of 10 leaves a wrap pending, so the next move is absolute and does not
         // depend on where the cursor stands.
         b.at(9, 0).ch = 'a';
         b.at(0, 1).ch = 'b';
       },
       "\x1b[9Ca\x1b[2Hb"},
      {"a blank on the pen's background needs no SGR",
       [](CellBuffer& b) {
         // The cell differs, so it is still written, but a blank shows only its background, which
         // 0x0C and 0x07 share.
         b.at(0, 0) = {' ', 0x0C};
       },
       " "},
      {"blanks of another foreground are written as a gap",
       [](CellBuffer& b) {
         b.at(0, 0) = {'a', 0x0C};
         b.at(3, 0) = {'b', 0x0C};
       },
       "\x1b[91ma  b"},
      {"box drawing as UTF-8", [](CellBuffer& b) { b.at(0, 0).ch = 0xC4; }, "\xe2\x94\x80"},
  };
  for (const auto& c : cases) {
    CellBuffer next = prev;
    c.change(next);
    EXPECT_EQ(diff(prev, next, settled()), c.bytes) << c.name;
  }
}

TEST(ScreenRenderer, GapOfAnotherAttributeIsSkipped) {
  CellBuffer prev = filled(10, 1);
  // Rewriting this blank would need a change of background and back, so a CUF is cheaper; its
  // count of 1 is left out.
  prev.at(1, 0).attr = 0x70;
  CellBuffer next = prev;
  next.at(0, 0).ch = 'a';
  next.at(2, 0).ch = 'b';
  EXPECT_EQ(diff(prev, next, settled()), "a\x1b[Cb");
}

TEST(ScreenRenderer, CursorMovesShowsAndShapes) {
  CellBuffer a = filled(10, 3);
  TerminalScreenState st = settled();
  std::string out;
  ScreenRenderer::renderState(out, &a, a, st, {3, 2, true, CursorShape::Underline}, {});
  EXPECT_EQ(out, "\x1b[3;4H\x1b[?25h");
  out.clear();
  ScreenRenderer::renderState(out, &a, a, st, {1, 2, true, CursorShape::Underline}, {});
  EXPECT_EQ(out, "\x1b[2D");
  out.clear();
  ScreenRenderer::renderState(out, &a, a, st, {1, 2, true, CursorShape::Block}, {});
  EXPECT_EQ(out, "\x1b[1 q");
  out.clear();
  // The column changes too, but a cursor being hidden gets no move.
  ScreenRenderer::renderState(out, &a, a, st, {3, 2, false, CursorShape::Block}, {});
  EXPECT_EQ(out, "\x1b[?25l");
  // A cursor outside the screen is hidden.
  out.clear();
  st = settled();
  ScreenRenderer::renderState(out, &a, a, st, {30, 2, true, CursorShape::Underline}, {});
  EXPECT_EQ(out, "");
}

// CUP leaves out the default row or column.
TEST(ScreenRenderer, CursorPositionsWithoutDefaults) {
  CellBuffer a = filled(10, 3);
  struct Case {
    int x, y;
    const char* bytes;
  } cases[] = {{4, 0, "\x1b[;5H"}, {0, 0, "\x1b[H"}, {3, 1, "\x1b[2;4H"}, {0, 1, "\x1b[2H"}};
  for (const Case& c : cases) {
    TerminalScreenState st = settled();
    // Starting on the last row puts every target behind the cursor, where neither a gap nor a CUF
    // can reach.
    st.cursor = {9, 2, false, CursorShape::Underline};
    CellBuffer next = a;
    next.at(c.x, c.y).ch = 'x';
    EXPECT_EQ(diff(a, next, st), std::string(c.bytes) + "x") << c.x << "," << c.y;
  }
}

TEST(ScreenRenderer, FullRedrawWhenUnknownOrResized) {
  CellBuffer next(3, 2);
  next.fill({'.', 0x1E});
  // Shape and visibility are sent even though the cursor passed in is already hidden, because
  // nothing is taken as known after a clear.
  std::string expect = "\x1b[0m\x1b[H\x1b[2J\x1b[93;44m...\x1b[2H...\x1b[3 q\x1b[?25l";
  EXPECT_EQ(ScreenRenderer::render(nullptr, next, kHidden, kHidden, {}), expect);
  CellBuffer small = filled(2, 2);
  TerminalScreenState st = settled();
  EXPECT_EQ(diff(small, next, st), expect);
}

TEST(ScreenRenderer, AttributesPerMode) {
  struct Case {
    uint8_t attr;
    ScreenMode mode;
    const char* sgr;
  } cases[] = {
      {0x07, ScreenMode::Colour, "\x1b[37;40m"},     {0x1F, ScreenMode::Colour, "\x1b[97;44m"},
      {0x4E, ScreenMode::Colour, "\x1b[93;41m"},     {0x30, ScreenMode::Colour, "\x1b[30;46m"},
      {0x8F, ScreenMode::Colour, "\x1b[97;100m"},    {0xC1, ScreenMode::Colour, "\x1b[34;101m"},
      {0x70, ScreenMode::BlackWhite, "\x1b[30;47m"}, {0x1F, ScreenMode::BlackWhite, "\x1b[97;47m"},
      {0x17, ScreenMode::BlackWhite, "\x1b[30;47m"}, {0x08, ScreenMode::BlackWhite, "\x1b[90;40m"},
      {0x07, ScreenMode::Monochrome, "\x1b[0m"},     {0x0F, ScreenMode::Monochrome, "\x1b[0;1m"},
      {0x01, ScreenMode::Monochrome, "\x1b[0;4m"},   {0x09, ScreenMode::Monochrome, "\x1b[0;1;4m"},
      {0x70, ScreenMode::Monochrome, "\x1b[0;7m"},   {0x78, ScreenMode::Monochrome, "\x1b[0;1;7m"},
  };
  for (const auto& c : cases) {
    // The cast makes the attribute print as a number; a uint8_t would stream as a character.
    EXPECT_EQ(ScreenRenderer::sgrFor(c.attr, c.mode), c.sgr) << std::hex << int(c.attr);
  }
}

TEST(ScreenRenderer, MonochromeInvisibleAndAsciiStandIns) {
  CellBuffer prev = filled(4, 1);
  CellBuffer next = prev;
  next.at(0, 0) = {'x', 0x00};   // invisible on a monochrome screen
  next.at(1, 0) = {0xC9, 0x07};  // ╔
  TerminalScreenState st = settled();
  RenderOptions o{ScreenMode::Monochrome, false, CursorStyle::None};
  // The reset appears twice because the attributes differ, although both map to the same sequence;
  // the corner falls back to '+' without UTF-8.
  EXPECT_EQ(diff(prev, next, st, kHidden, o), "\x1b[0m \x1b[0m+");
}

// Two attributes that black-and-white shows alike need no SGR between them;
// monochrome resets each time, as its numbers only add to a reset.
TEST(ScreenRenderer, AttributeChangesPerMode) {
  CellBuffer prev = filled(4, 1, 0x70);
  CellBuffer next = prev;
  next.at(0, 0) = {'a', 0x17};
  next.at(1, 0) = {'b', 0x70};
  TerminalScreenState st = settled();
  // The pen has to match the 0x70 fill, or the first cell would need an SGR. Black-and-white maps
  // 0x17 to 30;47 as well, so none is expected.
  st.attr = 0x70;
  RenderOptions bw{ScreenMode::BlackWhite, true, CursorStyle::None};
  EXPECT_EQ(diff(prev, next, st, kHidden, bw), "ab");
  RenderOptions mono{ScreenMode::Monochrome, true, CursorStyle::None};
  next.at(0, 0) = {'a', 0x0F};
  // The earlier call worked on a copy, so the pen is still 0x70 here.
  EXPECT_EQ(diff(prev, next, st, kHidden, mono), "\x1b[0;1ma\x1b[0;7mb");
}

}  // namespace
}  // namespace calvora
