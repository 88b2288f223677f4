/*
 * Runs a framed, titled group of views that can be dragged, zoomed, closed and tabbed through. An
 * event first meets the test for a click on an unselected window's frame, then the group's own
 * routing; what is still uncleared is read as a window command, a Tab key or a select-by-number
 * broadcast. Selection drives the shared command set, so resize, close and zoom follow the
 * window's flags. Closing can delete the object, so nothing may touch it afterwards. Storing and
 * loading mirror each other field by field.
 */
#include "tui/window.h"

#include <algorithm>

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/scroll_bar.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

Window::Window(const Rect& bounds, std::string aTitle, int16_t aNumber)
    : Group(bounds), zoomRect(bounds), number(aNumber), title(std::move(aTitle)) {
  state |= sfShadow;
  options |= ofSelectable | ofTopSelect;
  growMode = gfGrowAll | gfGrowRel;
  // The group owns the frame and this pointer merely borrows it; it stays unset when initFrame
  // returns null, so users of it must check.
  if (auto f = initFrame(getExtent())) frame = static_cast<Frame*>(insert(std::move(f)));
}

std::unique_ptr<Frame> Window::initFrame(const Rect& bounds) { return std::make_unique<Frame>(bounds); }

const Palette* Window::getPalette() const {
  switch (palette) {
    case wpCyanWindow: return &cyanWindowPalette();
    case wpGrayWindow: return &grayWindowPalette();
    default: return &blueWindowPalette();
  }
}

std::string Window::getTitle(int maxSize) const {
  // Without this guard a negative size would turn into a huge size_t and return the whole title.
  if (maxSize <= 0) return {};
  return title.substr(0, static_cast<size_t>(maxSize));
}

void Window::draw() {
  DrawBuffer b(size.x);
  b.moveChar(0, ' ', mapColor(1), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

void Window::close() {
  if (!valid(cmClose)) return;
  // A modal window is not deleted here: its loop is ended with cmCancel instead.
  if (getState(sfModal)) {
    endModal(cmCancel);
    return;
  }
  if (owner) {
    // The owner hands ownership back; the window is deleted here.
    std::unique_ptr<View> self = owner->remove(this);
  }
}

void Window::zoom() {
  Point mn, mx;
  sizeLimits(mn, mx);
  // Being at maximum size is what counts as zoomed. A 40x10 window at (5,3) in an 80x23 owner
  // saves (5,3)-(45,13) and fills the owner; the next call restores it.
  if (size != mx) {
    zoomRect = getBounds();
    locate(Rect(Point(0, 0), mx));
  } else {
    locate(zoomRect);
  }
}

ScrollBar* Window::standardScrollBar(bool vertical, bool keyboard) {
  // The bar lies on the border, clear of the corners: in a 30x10 window the vertical one takes
  // (29,1)-(30,9), the horizontal one (2,9)-(28,10).
  Rect r = getExtent();
  if (vertical) {
    r = Rect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
  } else {
    r = Rect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  }
  auto* bar = add<ScrollBar>(r);
  bar->keyboard = keyboard;
  if (keyboard) bar->options |= ofPostProcess;
  return bar;
}

// A press on the top line or the resize corner of a window behind others
// brings it forward and starts the drag at once; on its icons (not shown
// while it is inactive) it only brings it forward.
bool Window::firstClickOnFrame(Event& event) {
  if (event.what != evMouseDown || !frame || getState(sfSelected) || !(options & ofSelectable)) return false;
  Point p = makeLocal(event.mouse.where);
  bool top = p.y == 0;
  bool corner = p.y == size.y - 1 && p.x >= size.x - 2;
  if (!top && !corner) return false;
  bool onIcon = top && ((p.x >= 2 && p.x <= 4) || (p.x >= size.x - 5 && p.x <= size.x - 3));
  // If the current view refuses to let go, no drag starts, yet the click is still consumed.
  if (focus() && !onIcon) frame->handleEvent(event);
  clearEvent(event);
  return true;
}

void Window::handleEvent(Event& event) {
  if (firstClickOnFrame(event)) return;
  Group::handleEvent(event);
  switch (event.what) {
    case evCommand: command(event); break;  // may delete this: nothing after it
    case evKeyDown: key(event); break;
    case evBroadcast:
      if (event.message.command == cmSelectWindowNum && event.message.infoLong == number && number > 0 &&
          (options & ofSelectable)) {
        select();
        clearEvent(event);
      }
      break;
    default: break;
  }
}

// cmResize, cmClose and cmZoom for this window (or any, infoPtr null).
void Window::command(Event& event) {
  bool mine = !event.message.infoPtr || event.message.infoPtr == this;
  switch (event.message.command) {
    case cmResize:
      if (flags & (wfMove | wfGrow)) {
        Point mn, mx;
        sizeLimits(mn, mx);
        uint8_t mode = dragMode | ((flags & wfMove) ? dmDragMove : 0) | ((flags & wfGrow) ? dmDragGrow : 0);
        // The copy is relabelled as a key event so that dragView takes its keyboard route, and the
        // original is cleared before that call starts reading further events.
        Event e = event;
        e.what = evKeyDown;
        clearEvent(event);
        dragView(e, mode, owner ? owner->getExtent() : Rect(), mn, mx);
      }
      break;
    case cmClose:
      if ((flags & wfClose) && mine) {
        clearEvent(event);
        if (getState(sfModal)) {
          putEvent(Event::command(cmCancel));
        } else {
          close();  // may delete this: nothing after it
        }
      }
      break;
    case cmZoom:
      if ((flags & wfZoom) && mine) {
        zoom();
        clearEvent(event);
      }
      break;
    default: break;
  }
}

// Tab and Shift+Tab move between the window's views.
void Window::key(Event& event) {
  uint16_t k = event.keyDown.keyCode;
  bool shifted = (event.keyDown.shift & (kShiftLeft | kShiftRight)) != 0;
  // Shift+Tab may arrive as its own key code or as Tab with a shift flag, so both are tested
  // before plain Tab.
  if (k == kbShiftTab || (k == kbTab && shifted)) {
    focusNext(false);
    clearEvent(event);
  } else if (k == kbTab) {
    focusNext(true);
    clearEvent(event);
  }
}

void Window::setState(uint16_t aState, bool enable) {
  Group::setState(aState, enable);
  if (aState & sfSelected) {
    // This re-enters setState without sfSelected, so the recursion stops after one level. As the
    // command set is shared, the window losing selection must be told before the one gaining it,
    // or its disabling would undo the other's enabling.
    setState(sfActive, enable);
    CommandSet window{cmNext, cmPrev};
    if (flags & (wfGrow | wfMove)) window.enable(cmResize);
    if (flags & wfClose) window.enable(cmClose);
    if (flags & wfZoom) window.enable(cmZoom);
    if (enable) {
      enableCommands(window);
    } else {
      disableCommands(window);
    }
  }
}

void Window::calcBounds(Rect& bounds, Point delta) {
  Group::calcBounds(bounds, delta);
  if (!owner) return;
  // Slides a window that overhangs the right or bottom edge back, but never past 0. With an owner
  // 80 wide, 50..90 becomes 40..80, while 4..90 moves by just 4 to 0..86.
  Point over(std::max(0, bounds.b.x - owner->size.x), std::max(0, bounds.b.y - owner->size.y));
  Point back(std::clamp(over.x, 0, std::max(0, bounds.a.x)), std::clamp(over.y, 0, std::max(0, bounds.a.y)));
  bounds.move(-back.x, -back.y);
}

void Window::sizeLimits(Point& min, Point& max) {
  View::sizeLimits(min, max);
  min = kMinWindowSize;
  // The owner's size as the maximum is what makes zoom fill the owner.
  if (owner) max = owner->size;
}

// --- stored form ---

void storeWindow(ObjStream& s, const Window& w) {
  storeGroup(s, w);
  s.putU8(w.flags);
  putPoint(s, w.zoomRect.a);
  putPoint(s, w.zoomRect.b);
  s.putI16(w.number);
  s.putI16(w.palette);
  s.writeText(w.title);
  writeSubView(s, w, w.frame);
}

void loadWindow(ObjStream& s, Window& w) {
  // The reads must keep the order and widths used by storeWindow, or every later field is misread.
  loadGroup(s, w);
  w.flags = s.getU8();
  w.zoomRect.a = getPoint(s);
  w.zoomRect.b = getPoint(s);
  w.number = s.getI16();
  w.palette = s.getI16();
  w.title = s.readText();
  readSubView(s, w, w.frame);
  checkStored(s, pointIn(w.zoomRect.a, -kMaxViewCoord, kMaxViewCoord) &&
                     pointIn(w.zoomRect.b, -kMaxViewCoord, kMaxViewCoord) &&
                     inRange(w.palette, wpBlueWindow, wpGrayWindow));
}

void RegisterWindowKind(StreamRegistry& r) { r.add<View, Window>(kWindowKind, loadWindow, storeWindow); }

}  // namespace calvora::tui
