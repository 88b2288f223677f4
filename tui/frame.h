// The border of a window: title, number, close icon [■] at the left, zoom
// icon [↑]/[↕] at the right, resize corner at the bottom right. Its mouse
// handling moves, resizes, zooms and closes the owning window.
// Palette (onto the window's): 1 passive frame, 2 active frame, 3 icons.
#pragma once
#include "tui/view.h"

namespace calvora::tui {

class Frame : public View {
 public:
  Frame() = default;
  explicit Frame(const Rect& bounds);
  const char* kind() const override { return "Frame"; }
  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t aState, bool enable) override;
  const Palette* getPalette() const override;
};

class StreamRegistry;
// Stored form (see stream_views.h): View (at least 2 x 2).
void RegisterFrameKind(StreamRegistry& registry);

}  // namespace calvora::tui
