#include "tui/background.h"

namespace calvora::tui {

Background::Background(const Rect& bounds, uint8_t pat) : View(bounds), pattern(pat) {
  growMode = gfGrowHiX | gfGrowHiY;
}

void Background::draw() {
  DrawBuffer b(size.x);
  b.moveChar(0, pattern, mapColor(1), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

const Palette* Background::getPalette() const {
  static const Palette p = {1};
  return &p;
}

}  // namespace calvora::tui
