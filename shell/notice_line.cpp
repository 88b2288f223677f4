/*
 * Fills the bottom rows of the screen with a short text and fixes at construction the moment it
 * runs out. Nothing here removes the view: its owner asks expired() and takes it out.
 */
#include "shell/notice_line.h"

#include <algorithm>

#include "tui/draw_buffer.h"

namespace calvora::shell {

NoticeLine::NoticeLine(const tui::Rect& bounds, std::string t, std::chrono::milliseconds lasts)
    : tui::View(bounds), text(std::move(t)), until_(Clock::now() + lasts) {
  growMode = tui::gfGrowLoY | tui::gfGrowHiX | tui::gfGrowHiY;
  eventMask = 0;
}

int NoticeLine::RowsOf(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void NoticeLine::draw() {
  const uint8_t color = mapColor(1);
  size_t from = 0;
  for (int y = 0; y < size.y; ++y) {
    const size_t end = std::min(text.find('\n', from), text.size());
    tui::DrawBuffer b(size.x);
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(1, from < text.size() ? text.substr(from, end - from) : std::string(), color);
    writeLine(0, y, size.x, 1, b);
    // After the last line `from` lies past the text's end, so spare rows come out blank.
    from = end + 1;
  }
}

const tui::Palette* NoticeLine::getPalette() const {
  static const tui::Palette p = {2};
  return &p;
}

}  // namespace calvora::shell
