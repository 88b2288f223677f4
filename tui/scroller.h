// A view onto a larger area, scrolled by a horizontal and a vertical scroll
// bar (either may be absent). delta is the area's position shown at the
// top-left corner; limit is the area's size.
//
// Design notes
// 1. 0 <= delta.x <= max(limit.x - size.x, 0), and the same for y; every
//    change goes through scrollTo/setLimit, which keep it so.
// 2. A bar's change (cmScrollBarChanged) moves delta; scrollTo sets the
//    bars' values, ignoring their echo (one bar's echo would otherwise
//    read the other bar's old value).
// 3. When focused the scroller takes the cursor keys itself (arrows, PgUp,
//    PgDn, Home, End, Ctrl+PgUp/PgDn); the wheel scrolls three rows.
//    Kinds that show content override draw() and read delta.
#pragma once
#include "tui/view.h"

namespace calvora::tui {

class ScrollBar;

class Scroller : public View {
 public:
  Scroller() = default;
  Scroller(const Rect& bounds, ScrollBar* hScrollBar, ScrollBar* vScrollBar);
  const char* kind() const override { return "Scroller"; }

  // Moves the view onto (x, y), clamped to the limit.
  void scrollTo(int x, int y);
  // The area's size; delta is clamped into it.
  void setLimit(int x, int y);
  // Called after delta changed (default: redraw).
  virtual void scrollDraw();

  void handleEvent(Event& event) override;
  void changeBounds(const Rect& bounds) override;
  void setState(uint16_t aState, bool enable) override;
  const Palette* getPalette() const override;

  ScrollBar* hScrollBar = nullptr;
  ScrollBar* vScrollBar = nullptr;
  Point delta;
  Point limit;

 private:
  void syncBars();
  bool scrollKey(uint16_t keyCode);
  bool syncing_ = false;  // the bars' echo of our own change is ignored
};

class StreamRegistry;
// Stored form (see stream_views.h): View; hScrollBar peer; vScrollBar peer; delta x, y;
// limit x, y (4 x i16; 0 <= delta <= limit - size, limit at most 32767).
void RegisterScrollerKind(StreamRegistry& registry);

}  // namespace calvora::tui
