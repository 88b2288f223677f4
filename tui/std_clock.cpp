#include "tui/std_clock.h"

#include <cstdio>

#include "tui/stream_views.h"

namespace calvora::tui {

ClockView::ClockView(const Rect& bounds) : View(bounds) { text = FormatClock(now()); }

std::tm ClockView::localNow() {
  std::time_t t = std::time(nullptr);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

std::string FormatClock(const std::tm& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  return buf;
}

const Palette* ClockView::getPalette() const {
  static const Palette p = {2};
  return &p;
}

void ClockView::update() {
  std::string t = FormatClock(now());
  if (t == text) return;
  text = std::move(t);
  drawView();
}

void ClockView::draw() {
  DrawBuffer b(size.x);
  uint8_t c = mapColor(1);
  b.moveChar(0, ' ', c, size.x);
  int x = std::max(size.x - static_cast<int>(text.size()), 0);
  b.moveStr(x, text, c);
  writeLine(0, 0, size.x, 1, b);
}

void RegisterClockKind(StreamRegistry& r) {
  r.add<View, ClockView>(
      kClockViewKind, "ClockView",
      [](ObjStream& s, ClockView& v) {
        loadView(s, v);
        v.text = FormatClock(v.now());
      },
      [](ObjStream& s, const ClockView& v) { storeView(s, v); });
}

}  // namespace calvora::tui
