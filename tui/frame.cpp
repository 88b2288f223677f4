#include "tui/frame.h"

#include <algorithm>

#include "tui/commands.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"
#include "tui/window.h"

namespace calvora::tui {

namespace {

// Box characters: corners tl, tr, bl, br, horizontal, vertical.
constexpr uint8_t kSingle[6] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr uint8_t kDouble[6] = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr uint8_t kCloseMark = 0xFE;
constexpr uint8_t kZoomMark = 0x18;
constexpr uint8_t kUnzoomMark = 0x12;

Window* windowOf(const Frame* f) { return dynamic_cast<Window*>(f->owner); }

}  // namespace

Frame::Frame(const Rect& bounds) : View(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask |= evBroadcast;
}

const Palette* Frame::getPalette() const {
  static const Palette p = {1, 2, 3};
  return &p;
}

void Frame::draw() {
  Window* w = windowOf(this);
  // Being moved or sized from the keyboard or the mouse, the frame has a
  // look of its own (double lines in the icon colour, no icons), unlike an
  // inactive window's.
  bool dragging = getState(sfDragging);
  bool active = getState(sfActive) && !dragging;
  const uint8_t* box = active || dragging ? kDouble : kSingle;
  uint8_t frameAttr = mapColor(dragging ? 3 : active ? 2 : 1);
  uint8_t iconAttr = mapColor(3);
  int width = size.x;
  // Below 2x2 (a window loaded from damaged bytes, a squeezed one) the
  // corners and sides that fit are drawn, each cell once.
  if (width <= 0 || size.y <= 0) return;
  DrawBuffer b(width);

  // Top line: corner, [■], title, number, [↑], corner.
  b.moveChar(0, box[4], frameAttr, width);
  b.putChar(0, box[0]);
  if (width > 1) b.putChar(width - 1, box[1]);
  if (w) {
    bool numbered = w->number > 0 && w->number < 10;
    int numberAt = width - 4 - ((w->flags & wfZoom) ? 4 : 0);
    // The title, with a space either side, is centred but kept clear of the
    // close icon (columns 2-4), the number and the zoom icon, so a narrow
    // window shortens its title instead of drawing the number into it.
    int left = 5;
    int right = numbered ? numberAt - 1 : width - ((w->flags & wfZoom) ? 6 : 2);
    // Where not even one character fits between spaces (a window at its
    // smallest), the title goes without them rather than vanish.
    bool spaced = right - left >= 3;
    std::string t = w->getTitle(right - left - (spaced ? 2 : 0));
    if (!t.empty()) {
      std::string shown = spaced ? " " + t + " " : t;
      int len = static_cast<int>(shown.size());
      int at = std::clamp((width - len) / 2, left, right - len);
      b.moveStr(at, shown, frameAttr);
    }
    if (numbered && numberAt > 0) {
      char n[2] = {static_cast<char>('0' + w->number), 0};
      b.moveStr(numberAt, n, frameAttr);
    }
    if (active && (w->flags & wfClose) && width > 6) {
      b.moveStr(2, "[ ]", frameAttr);
      b.moveChar(3, kCloseMark, iconAttr, 1);
    }
    if (active && (w->flags & wfZoom) && width > 10) {
      Point mn, mx;
      w->sizeLimits(mn, mx);
      bool zoomed = w->size == mx;
      b.moveStr(width - 5, "[ ]", frameAttr);
      b.moveChar(width - 4, zoomed ? kUnzoomMark : kZoomMark, iconAttr, 1);
    }
  }
  writeLine(0, 0, width, 1, b);

  // Sides.
  const Cell side{box[5], frameAttr};
  for (int y = 1; y < size.y - 1; ++y) {
    writeBuf(0, y, 1, 1, &side);
    if (width > 1) writeBuf(width - 1, y, 1, 1, &side);
  }

  // Bottom line with the resize corner.
  DrawBuffer bottom(width);
  bottom.moveChar(0, box[4], frameAttr, width);
  bottom.putChar(0, box[2]);
  if (width > 1) bottom.putChar(width - 1, box[3]);
  if (active && w && (w->flags & wfGrow) && width > 2) {
    bottom.moveChar(width - 2, kSingle[4], iconAttr, 1);
    bottom.moveChar(width - 1, kSingle[3], iconAttr, 1);
  }
  if (size.y > 1) writeLine(0, size.y - 1, width, 1, bottom);
}

void Frame::setState(uint16_t aState, bool enable) { View::setState(aState, enable); }

void Frame::handleEvent(Event& event) {
  View::handleEvent(event);
  Window* w = windowOf(this);
  if (!w || event.what != evMouseDown) return;
  Point p = makeLocal(event.mouse.where);
  if (p.y == 0) {
    if ((w->flags & wfClose) && getState(sfActive) && p.x >= 2 && p.x <= 4) {
      // Close when released over the icon.
      Event e = event;
      while (mouseEvent(e, evMouseMove)) {}
      if (makeLocal(e.mouse.where) == Point(p.x, 0) ||
          (makeLocal(e.mouse.where).y == 0 && makeLocal(e.mouse.where).x >= 2 &&
           makeLocal(e.mouse.where).x <= 4)) {
        putEvent(Event::command(cmClose, w));
      }
      clearEvent(event);
    } else if ((w->flags & wfZoom) && getState(sfActive) &&
               (event.mouse.doubleClick || (p.x >= size.x - 5 && p.x <= size.x - 3))) {
      putEvent(Event::command(cmZoom, w));
      clearEvent(event);
    } else if (w->flags & wfMove) {
      Point mn, mx;
      w->sizeLimits(mn, mx);
      w->dragView(event, w->dragMode | dmDragMove, w->owner ? w->owner->getExtent() : Rect(), mn, mx);
      clearEvent(event);
    }
  } else if (p.x >= size.x - 2 && p.y == size.y - 1 && (w->flags & wfGrow)) {
    Point mn, mx;
    w->sizeLimits(mn, mx);
    w->dragView(event, dmDragGrow | w->dragMode, w->owner ? w->owner->getExtent() : Rect(), mn, mx);
    clearEvent(event);
  }
}

// --- stored form ---

namespace {

// A frame is at least its corners; drawing relies on it.
void LoadFrame(ObjStream& s, Frame& f) {
  loadView(s, f);
  checkStored(s, f.size.x >= 2 && f.size.y >= 2);
}

void StoreFrame(ObjStream& s, const Frame& f) { storeView(s, f); }

}  // namespace

void RegisterFrameKind(StreamRegistry& r) { r.add<View, Frame>(kFrameKind, LoadFrame, StoreFrame); }

}  // namespace calvora::tui
