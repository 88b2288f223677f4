/*
 * Draws a bar of two arrows, two page areas and a thumb, and turns mouse and key input into a new
 * value. handleEvent finds that value through partAt and scrollStep, dragThumb or keyValue, and
 * hands it to setValue. This ends in setParams, which clamps it and broadcasts a change to the
 * owner. thumbPos and dragThumb map between value and position in opposite directions, so their
 * rounding has to stay matched. The functions at the end save and load the fields in one fixed
 * order.
 */
#include "tui/scroll_bar.h"

#include <algorithm>
#include <climits>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/group.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

namespace {
constexpr int kMaxWheelNotches = 1024;
}  // namespace

// vertical() reads size, which the View base has already set from the bounds. The arrow characters
// default to the vertical pair, so only a horizontal bar replaces them.
ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) {
  if (vertical()) {
    growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  } else {
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    chars[0] = 0x11;
    chars[1] = 0x10;
  }
  eventMask |= evMouseWheel | evMouseAuto;
}

const Palette* ScrollBar::getPalette() const {
  static const Palette p = {4, 5, 5};
  return &p;
}

int ScrollBar::barLength() const { return (vertical() ? size.y : size.x) - 2; }

// Thumb position 1..barLength (0 and length+1 are the arrows).
int ScrollBar::thumbPos() const {
  int len = barLength();
  if (len <= 1 || maxVal <= minVal) return 1;
  int64_t span = static_cast<int64_t>(maxVal) - minVal;
  // Adding span / 2 rounds to the nearest position. With length 8 and range 0-100, value 50 gives
  // 1 + (350 + 50) / 100 = 5. The product is taken in 64 bits because span alone can reach 2^32 -
  // 1.
  return 1 + static_cast<int>(((static_cast<int64_t>(value) - minVal) * (len - 1) + span / 2) / span);
}

void ScrollBar::draw() {
  int len = barLength() + 2;
  if (len < 2) return;
  DrawBuffer b(len);
  b.moveChar(0, chars[0], mapColor(2), 1);
  b.moveChar(1, chars[2], mapColor(1), len - 2);
  b.moveChar(len - 1, chars[1], mapColor(2), 1);
  if (maxVal > minVal && len > 2) b.moveChar(thumbPos(), chars[3], mapColor(3), 1);
  if (vertical()) {
    for (int y = 0; y < len; ++y) writeBuf(0, y, 1, 1, &b[y]);
  } else {
    writeLine(0, 0, len, 1, b);
  }
}

int ScrollBar::partAt(Point p) const {
  int at = vertical() ? p.y : p.x;
  int len = barLength();
  if (!getExtent().contains(p)) return -1;
  int base = vertical() ? sbUpArrow : sbLeftArrow;
  if (at == 0) return base;            // back arrow
  if (at == len + 1) return base + 1;  // forward arrow
  int t = thumbPos();
  if (at == t) return sbIndicator;
  // With the thumb at 5, row 3 of a vertical bar gives 4 + 2 = sbPageUp. scrollStep depends on
  // this numbering: bit 1 means page, bit 0 means forward.
  return at < t ? base + 2 : base + 3;  // page back / forward
}

int ScrollBar::scrollStep(int part) const {
  int64_t step = (part & 2) ? pgStep : arStep;
  if (!(part & 1)) step = -step;
  // Negating INT_MIN gives 2^31, which needs 64 bits until this clamp brings it down to INT_MAX.
  return static_cast<int>(std::clamp<int64_t>(step, -INT_MAX, INT_MAX));
}

int ScrollBar::offsetValue(int64_t delta) const {
  return static_cast<int>(std::clamp<int64_t>(value + delta, minVal, std::max(minVal, maxVal)));
}

void ScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
  if (aMax < aMin) aMax = aMin;
  aValue = std::clamp(aValue, aMin, aMax);
  bool changed = aValue != value;
  if (changed || aMin != minVal || aMax != maxVal) drawView();
  value = aValue;
  minVal = aMin;
  maxVal = aMax;
  pgStep = aPgStep;
  arStep = aArStep;
  // Sent after the fields are stored, so a listener that reads the bar sees the new value.
  if (changed && owner) message(owner, evBroadcast, cmScrollBarChanged, this);
}

void ScrollBar::dragThumb(Event& event) {
  // The value follows only when the thumb moves, so a press on it changes
  // nothing.
  Event e = event;
  int lastAt = thumbPos();
  while (mouseEvent(e, evMouseMove)) {
    Point p = makeLocal(e.mouse.where);
    int len = barLength();
    int at = std::clamp(vertical() ? p.y : p.x, 1, std::max(1, len));
    if (at == lastAt) continue;
    lastAt = at;
    int64_t span = static_cast<int64_t>(maxVal) - minVal;
    // Rounds to nearest as thumbPos does: with length 8 and range 0-100, position 5 gives (400 +
    // 3) / 7 = 57, which thumbPos maps back to 5, and position 8 gives 100.
    int64_t offset = len > 1 ? ((at - 1) * span + (len - 1) / 2) / (len - 1) : 0;
    setValue(static_cast<int>(std::clamp<int64_t>(minVal + offset, minVal, maxVal)));
  }
}

// The new value for a key, or nullopt when the key is not the bar's.
std::optional<int> ScrollBar::keyValue(uint16_t k) const {
  if (vertical()) {
    switch (k) {
      // Widened before the minus sign, since negating an int step of INT_MIN would overflow.
      case kbUp: return offsetValue(-static_cast<int64_t>(arStep));
      case kbDown: return offsetValue(arStep);
      case kbPgUp: return offsetValue(-static_cast<int64_t>(pgStep));
      case kbPgDn: return offsetValue(pgStep);
      case kbCtrlPgUp: return minVal;
      case kbCtrlPgDn: return maxVal;
      default: return std::nullopt;
    }
  }
  switch (k) {
    case kbLeft: return offsetValue(-static_cast<int64_t>(arStep));
    case kbRight: return offsetValue(arStep);
    case kbCtrlLeft: return offsetValue(-static_cast<int64_t>(pgStep));
    case kbCtrlRight: return offsetValue(pgStep);
    case kbHome: return minVal;
    case kbEnd: return maxVal;
    default: return std::nullopt;
  }
}

void ScrollBar::handleEvent(Event& event) {
  View::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      message(owner, evBroadcast, cmScrollBarClicked, this);
      int part = partAt(makeLocal(event.mouse.where));
      if (part == sbIndicator) {
        dragThumb(event);
      } else if (part >= 0) {
        // Steps at the press and at each auto-repeat while over the part.
        Event e = event;
        do {
          // The part is worked out again each time, so paging stops once the thumb reaches the
          // pointer.
          if (partAt(makeLocal(e.mouse.where)) == part) setValue(offsetValue(scrollStep(part)));
        } while (mouseEvent(e, evMouseAuto));
      }
      clearEvent(event);
      break;
    }
    case evMouseWheel: {
      // Bounded so the product stays well inside 64 bits.
      int64_t notches = std::clamp(event.mouse.wheel, -kMaxWheelNotches, kMaxWheelNotches);
      setValue(offsetValue(notches * std::max(1, arStep) * 3));
      clearEvent(event);
      break;
    }
    case evKeyDown:
      if (keyboard && getState(sfVisible)) {
        // A key of the bar is consumed even when the value is already at its end; only nullopt
        // leaves the event as it was.
        if (auto v = keyValue(event.keyDown.keyCode)) {
          setValue(*v);
          clearEvent(event);
        }
      }
      break;
    default: break;
  }
}

// --- stored form ---

namespace {

constexpr int kMaxScrollValue = 1 << 26;

}  // namespace

void storeScrollBar(ObjStream& s, const ScrollBar& b) {
  storeView(s, b);
  for (int v : {b.value, b.minVal, b.maxVal, b.pgStep, b.arStep}) s.putI32(v);
  for (uint8_t c : b.chars) s.putU8(c);
  s.putBool(b.keyboard);
}

// Reads in the order storeScrollBar writes. The fields are set directly, so nothing is broadcast,
// and the order of minimum, value and maximum is checked at the end instead of being enforced by
// setParams.
void loadScrollBar(ObjStream& s, ScrollBar& b) {
  loadView(s, b);
  b.value = s.getI32();
  b.minVal = s.getI32();
  b.maxVal = s.getI32();
  b.pgStep = s.getI32();
  b.arStep = s.getI32();
  for (uint8_t& c : b.chars) c = s.getU8();
  b.keyboard = s.getBool();
  // Bounded, so that value +- step cannot overflow.
  bool bounded = inRange(b.minVal, -kMaxScrollValue, kMaxScrollValue) &&
                 inRange(b.maxVal, -kMaxScrollValue, kMaxScrollValue) &&
                 inRange(b.pgStep, 0, kMaxScrollValue) && inRange(b.arStep, 0, kMaxScrollValue);
  checkStored(s, bounded && b.minVal <= b.maxVal && inRange(b.value, b.minVal, b.maxVal));
}

void RegisterScrollBarKind(StreamRegistry& r) {
  r.add<View, ScrollBar>(kScrollBarKind, loadScrollBar, storeScrollBar);
}

}  // namespace calvora::tui
