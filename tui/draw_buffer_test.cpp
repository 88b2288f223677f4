/*
 * Checks that writes beyond either end of a DrawBuffer vanish while the part that lands inside is
 * kept. One table of small write functions runs against a four-cell and a zero-width buffer, with
 * extreme columns and counts to catch integer overflow; reads out of range are checked last.
 */
#include "tui/draw_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace calvora::tui {
namespace {

std::string chars(const DrawBuffer& b) {
  std::string s;
  for (int i = 0; i < b.width(); ++i) s.push_back(static_cast<char>(b[i].ch));
  return s;
}

TEST(DrawBuffer, WritesOutsideTheLineAreDropped) {
  // Each write on a fresh blank buffer of 4 and on one of 0. moveBuf reads
  // only the source cells that land inside.
  const Cell dots[4] = {{'.', 7}, {'.', 7}, {'.', 7}, {'.', 7}};
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain pointer; the source cells come in
    // as the second argument.
    void (*write)(DrawBuffer&, const Cell*);
    const char* expected;
  } cases[] = {
      {"putChar before", [](DrawBuffer& b, const Cell*) { b.putChar(-1, 'x'); }, "    "},
      {"putChar after",
       [](DrawBuffer& b, const Cell*) {
         b.putChar(4, 'x');
         b.putChar(INT_MAX, 'x');
       },
       "    "},
      {"putAttribute far", [](DrawBuffer& b, const Cell*) { b.putAttribute(INT_MIN, 0x1F); }, "    "},
      {"moveChar across the start", [](DrawBuffer& b, const Cell*) { b.moveChar(-2, 'x', 0, 4); }, "xx  "},
      {"moveChar huge", [](DrawBuffer& b, const Cell*) { b.moveChar(INT_MIN, 'x', 0, INT_MAX); }, "    "},
      {"moveChar near INT_MAX", [](DrawBuffer& b, const Cell*) { b.moveChar(INT_MAX - 1, 'x', 0, INT_MAX); },
       "    "},
      {"moveChar negative count", [](DrawBuffer& b, const Cell*) { b.moveChar(1, 'x', 0, -3); }, "    "},
      {"moveStr past the end", [](DrawBuffer& b, const Cell*) { b.moveStr(INT_MAX, "abc", 0); }, "    "},
      {"moveStr across the start", [](DrawBuffer& b, const Cell*) { b.moveStr(-1, "abc", 0); }, "bc  "},
      {"moveCStr past the end", [](DrawBuffer& b, const Cell*) { b.moveCStr(INT_MAX - 1, "~a~bc", 0); },
       "    "},
      {"moveBuf across both ends",
       [](DrawBuffer& b, const Cell* d) {
         // Fills columns 0 to 2 from d[1] to d[3]; the next call fills column 3 from d[0]. Its
         // count of INT_MAX far exceeds the four cells of the array, so reading past the clipped
         // span would leave it.
         b.moveBuf(-1, d, 4);
         b.moveBuf(3, d, INT_MAX);
       },
       "...."},
      {"moveBuf of nothing", [](DrawBuffer& b, const Cell*) { b.moveBuf(0, nullptr, 4); }, "    "},
      {"index outside",
       [](DrawBuffer& b, const Cell*) {
         b[-1].ch = 'x';
         // Replaces the whole spare cell, where the line before changes one field of it.
         b[4] = Cell{'y', 1};
       },
       "    "},
  };
  for (const Case& c : cases) {
    DrawBuffer b(4);
    c.write(b, dots);
    EXPECT_EQ(chars(b), c.expected) << c.name;
    // With no columns at all, even a write at column 0 must be dropped.
    DrawBuffer empty(0);
    c.write(empty, dots);
    EXPECT_EQ(empty.width(), 0) << c.name;
  }
  // Being const, this buffer uses the other operator[], which returns a shared blank cell instead
  // of the spare.
  const DrawBuffer b(2);
  EXPECT_EQ(b[2], Cell{});
  EXPECT_EQ(b[-7], Cell{});
}

}  // namespace
}  // namespace calvora::tui
