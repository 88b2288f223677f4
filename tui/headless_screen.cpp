/*
 * Stands in for a terminal in memory: it keeps the last presented cells for inspection and plays
 * back a queue of scripted input. The push methods append steps, and poll() takes them off in
 * order, running callbacks on the way. Text, attribute and search helpers read the stored cells,
 * so they show what was last presented, or the resized grid after a size change.
 */
#include "tui/headless_screen.h"

#include "platform/terminal/key_codes.h"

namespace calvora::tui {

HeadlessScreen::HeadlessScreen(int width, int height) : cells_(width, height) {}

void HeadlessScreen::present(const CellBuffer& cells) {
  // Counts the cells that differ from the previous frame, so the comparison has to come before the
  // copy. After a size change every cell counts: going from 8x3 to 10x3 gives 30.
  changed_ = 0;
  if (cells.width() != cells_.width() || cells.height() != cells_.height()) {
    changed_ = cells.width() * cells.height();
  } else {
    for (int y = 0; y < cells.height(); ++y)
      for (int x = 0; x < cells.width(); ++x) changed_ += !(cells.at(x, y) == cells_.at(x, y));
  }
  cells_ = cells;
  ++presents_;
}

void HeadlessScreen::setCursor(int x, int y, bool visible, bool block) {
  cursorX_ = x;
  cursorY_ = y;
  cursorVisible_ = visible;
  cursorBlock_ = block;
}

// Does not wait: an empty script returns false at once. Callbacks are not events, so the loop runs
// them and goes on to the next step within the same call.
bool HeadlessScreen::poll(InputEvent& event, int /*timeout_ms*/) {
  while (!script_.empty()) {
    Step step = std::move(script_.front());
    // The step is off the queue before it runs, so a callback can push further steps.
    script_.pop_front();
    if (auto* e = std::get_if<InputEvent>(&step)) {
      // The grid takes its new size before the caller hears of the resize.
      if (e->kind == InputKind::Resize) cells_.resize(e->width, e->height);
      event = *e;
      bool isMouse = e->kind == InputKind::MouseDown || e->kind == InputKind::MouseUp ||
                     e->kind == InputKind::MouseMove || e->kind == InputKind::MouseWheel;
      if (trackMouse_ && isMouse) event = mouse_.process(*e, clockMs_);
      return true;
    }
    std::get<std::function<void()>>(step)();
  }
  return false;
}

// Changes the height at once and queues no resize event.
bool HeadlessScreen::requestRows(int rows) {
  cells_.resize(cells_.width(), rows);
  return true;
}

void HeadlessScreen::pushKey(uint16_t code, uint8_t shift) {
  InputEvent e;
  e.kind = InputKind::Key;
  e.key_code = code;
  e.shift = shift;
  push(e);
}

void HeadlessScreen::pushText(const std::string& text) {
  // Reading bytes as unsigned keeps codes above 0x7F from turning negative: 0xC9 is pushed as 201.
  // A "\r\n" pair gives two Enter keys.
  for (unsigned char c : text) {
    switch (c) {
      case '\r':
      case '\n': pushKey(kbEnter); break;
      case 0x1B: pushKey(kbEsc); break;
      case 0x08: pushKey(kbBack); break;
      case '\t': pushKey(kbTab); break;
      case ' ': pushKey(kbSpace); break;
      default: pushKey(c); break;
    }
  }
}

void HeadlessScreen::pushMouse(InputKind kind, int x, int y, uint8_t buttons, bool dbl) {
  InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  e.double_click = dbl;
  push(e);
}

// The double-click mark goes on the press alone, not on the release.
void HeadlessScreen::pushClick(int x, int y, bool dbl) {
  pushMouse(InputKind::MouseDown, x, y, 1, dbl);
  pushMouse(InputKind::MouseUp, x, y, 1);
}

void HeadlessScreen::pushResize(int width, int height) {
  InputEvent e;
  e.kind = InputKind::Resize;
  e.width = width;
  e.height = height;
  push(e);
}

std::string HeadlessScreen::row(int y) const { return text(0, y, cells_.width()); }

// Cells outside the grid are skipped, not padded: 5 cells from column 78 of an 80-column row give
// 2 characters.
std::string HeadlessScreen::text(int x, int y, int n) const {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (cells_.contains(x + i, y)) s.push_back(static_cast<char>(cells_.at(x + i, y).ch));
  }
  return s;
}

uint8_t HeadlessScreen::attr(int x, int y) const { return cells_.contains(x, y) ? cells_.at(x, y).attr : 0; }

// Searches row by row from the top, so a match cannot span two rows. One character per cell makes
// the string position the column. x and y may be null, and stay untouched when nothing is found.
bool HeadlessScreen::find(const std::string& needle, int* x, int* y) const {
  for (int r = 0; r < cells_.height(); ++r) {
    size_t p = row(r).find(needle);
    if (p != std::string::npos) {
      if (x) *x = static_cast<int>(p);
      if (y) *y = r;
      return true;
    }
  }
  return false;
}

}  // namespace calvora::tui
