// A vertical or horizontal scroll bar: arrows, page areas and a thumb.
// Clicks and auto-repeat step by arStep/pgStep; dragging the thumb sets the
// value. A change is broadcast to the owner as cmScrollBarChanged
// (infoPtr: the bar); a click as cmScrollBarClicked.
// Invariant: minVal <= value <= maxVal. Step arithmetic is done in 64 bits
// and clamped, so any int steps and ranges are safe.
// Palette (onto the owner's 4-5): 1 page area, 2 arrows, 3 thumb.
#pragma once
#include <cstdint>
#include <optional>

#include "tui/view.h"

namespace calvora::tui {

// Areas of a scroll bar (scrollStep's argument).
inline constexpr int sbLeftArrow = 0;
inline constexpr int sbRightArrow = 1;
inline constexpr int sbPageLeft = 2;
inline constexpr int sbPageRight = 3;
inline constexpr int sbUpArrow = 4;
inline constexpr int sbDownArrow = 5;
inline constexpr int sbPageUp = 6;
inline constexpr int sbPageDown = 7;
inline constexpr int sbIndicator = 8;

class ScrollBar : public View {
 public:
  ScrollBar() = default;
  // Vertical when the bounds are one column wide.
  explicit ScrollBar(const Rect& bounds);
  const char* kind() const override { return "ScrollBar"; }
  void draw() override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;

  // Clamps and redraws; broadcasts cmScrollBarChanged when value changed.
  void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
  void setValue(int aValue) { setParams(aValue, minVal, maxVal, pgStep, arStep); }
  void setRange(int aMin, int aMax) { setParams(value, aMin, aMax, pgStep, arStep); }
  void setStep(int aPgStep, int aArStep) { setParams(value, minVal, maxVal, aPgStep, aArStep); }
  // The value change for an area (sbUpArrow ...), within ±INT_MAX.
  virtual int scrollStep(int part) const;
  bool vertical() const { return size.x == 1; }

  int value = 0, minVal = 0, maxVal = 0, pgStep = 1, arStep = 1;
  // Characters: arrow back, arrow forward, page, thumb.
  uint8_t chars[4] = {0x1E, 0x1F, 0xB1, 0xFE};
  bool keyboard = false;  // takes arrows/PgUp/PgDn from the owner (post-process)

 private:
  int thumbPos() const;  // position of the thumb along the bar
  int barLength() const;
  int partAt(Point local) const;
  void dragThumb(Event& event);
  std::optional<int> keyValue(uint16_t keyCode) const;
  // value + delta, clamped to the range; 64-bit so no step or range
  // overflows.
  int offsetValue(int64_t delta) const;
};

class ObjStream;
class StreamRegistry;
// Stored form (see stream_views.h): View; value, min, max, page step, arrow step (5 x i32,
// each within 2^26, steps not negative); 4 characters; keyboard u8.
void RegisterScrollBarKind(StreamRegistry& registry);
// The stored form, written and read for the kinds that extend it.
void storeScrollBar(ObjStream& s, const ScrollBar& b);
void loadScrollBar(ObjStream& s, ScrollBar& b);

}  // namespace calvora::tui
