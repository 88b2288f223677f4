/*
 * Supplies the clock gadget's text: the constructor, update() and the stream loader each pass the
 * result of now() through FormatClock, and only update() goes through show().
 */
#include "tui/std_clock.h"

#include <cstdio>

#include "tui/objstream.h"
#include "tui/stream_kinds.h"

namespace calvora::tui {

ClockView::ClockView(const Rect& bounds) : GadgetView(bounds) { text = FormatClock(now()); }

std::tm ClockView::localNow() {
  std::time_t t = std::time(nullptr);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

std::string FormatClock(const std::tm& t) {
  char buf[16];
  // The remainders hold a non-negative field to two digits (123 prints as 23), so the text and its
  // terminator fit the 16 bytes.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  return buf;
}

void ClockView::update() { show(FormatClock(now())); }

void RegisterClockKind(StreamRegistry& r) {
  r.add<View, ClockView>(
      kClockViewKind,
      [](ObjStream& s, ClockView& v) {
        loadView(s, v);
        v.text = FormatClock(v.now());
      },
      [](ObjStream& s, const ClockView& v) { storeView(s, v); });
}

}  // namespace calvora::tui
