/*
 * Renders each frame to terminal bytes and keeps their count.
 */
#include "tui/byte_counting_screen.h"

namespace calvora::tui {

void ByteCountingScreen::present(const CellBuffer& cells) {
  out_.clear();
  // Without a valid previous frame, the null pointer asks for a whole one.
  ScreenRenderer::renderTo(out_, have_ ? &last_ : nullptr, cells, cursor_, cursor_, options_);
  lastBytes = out_.size();
  last_ = cells;
  have_ = true;
  HeadlessScreen::present(cells);
}

void ByteCountingScreen::invalidate() {
  have_ = false;
  HeadlessScreen::invalidate();
}

}  // namespace calvora::tui
