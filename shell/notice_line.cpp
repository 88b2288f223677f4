/*
 * Draws a single row of text and works out, when built, the moment it expires.
 */
#include "shell/notice_line.h"

#include "tui/draw_buffer.h"

namespace calvora::shell {

NoticeLine::NoticeLine(const tui::Rect& bounds, std::string t, std::chrono::milliseconds lasts)
    : tui::View(bounds), text(std::move(t)), until_(Clock::now() + lasts) {
  // Stays on the bottom row and widens with the screen.
  growMode = tui::gfGrowLoY | tui::gfGrowHiX | tui::gfGrowHiY;
  // Takes no events itself.
  eventMask = 0;
}

void NoticeLine::draw() {
  const uint8_t color = mapColor(1);
  tui::DrawBuffer b(size.x);
  b.moveChar(0, ' ', color, size.x);
  b.moveStr(1, text, color);
  writeLine(0, 0, size.x, 1, b);
}

const tui::Palette* NoticeLine::getPalette() const {
  static const tui::Palette p = {2};
  return &p;
}

}  // namespace calvora::shell
