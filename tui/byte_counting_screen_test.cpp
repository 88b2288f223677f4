#include "tui/byte_counting_screen.h"

#include <gtest/gtest.h>

namespace calvora::tui {
namespace {

// A frame that changes one cell costs a few bytes; the same frame after
// invalidate() is written whole, and an unchanged frame costs nothing.
TEST(ByteCountingScreenTest, CountsTheDiffAndTheWholeFrameAfterInvalidate) {
  ByteCountingScreen screen(20, 4);
  CellBuffer cells(20, 4);
  screen.present(cells);
  const size_t whole = screen.lastBytes;
  EXPECT_GT(whole, 20u * 4u);
  screen.present(cells);
  EXPECT_EQ(screen.lastBytes, 0u);
  cells.at(3, 1).ch = 'x';
  screen.present(cells);
  EXPECT_GT(screen.lastBytes, 0u);
  EXPECT_LT(screen.lastBytes, 20u);
  screen.invalidate();
  screen.present(cells);
  EXPECT_GE(screen.lastBytes, whole);
  EXPECT_EQ(screen.text(3, 1, 1), "x");  // still a headless screen
}

}  // namespace
}  // namespace calvora::tui
