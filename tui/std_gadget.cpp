/*
 * Draws the stored text flush right on a blanked row, with show() as the way to change it.
 */
#include "tui/std_gadget.h"

#include <algorithm>

#include "tui/draw_buffer.h"

namespace calvora::tui {

const Palette* GadgetView::getPalette() const {
  static const Palette p = {2};
  return &p;
}

void GadgetView::show(std::string t) {
  if (t == text) return;
  text = std::move(t);
  drawView();
}

void GadgetView::draw() {
  DrawBuffer b(size.x);
  uint8_t c = mapColor(1);
  b.moveChar(0, ' ', c, size.x);
  // A text wider than the view starts at column 0, keeping its beginning.
  int x = std::max(size.x - static_cast<int>(text.size()), 0);
  b.moveStr(x, text, c);
  writeLine(0, 0, size.x, 1, b);
}

}  // namespace calvora::tui
