/*
 * Implements the behaviour views share: geometry, drawing, focus, events, commands, dragging and
 * the stored form. Coordinates, clipping and colours are worked out by walking the owner chain, so
 * a view's result depends on each group above it. Changes only mark the screen dirty; cells are
 * written later, while a render target is current. Commands live in one set for the whole process,
 * with a flag that tells when it changed. Dragging runs its own event loop and passes each step
 * through locate().
 */
#include "tui/view.h"

#include <algorithm>

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "tui/application.h"
#include "tui/commands.h"
#include "tui/group.h"
#include "tui/render_target.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

namespace {

// Created on first use, with every command on except the five window commands.
CommandSet& commandSet() {
  static CommandSet set = [] {
    CommandSet s;
    s.enableAll();
    // Window commands are enabled by whichever window is selected.
    for (uint16_t c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) s.disable(c);
    return s;
  }();
  return set;
}

}  // namespace

bool View::commandSetChanged = false;

View::View(const Rect& bounds) { setBounds(bounds); }

// A view deleted while still in a group leaves it quietly, so the group
// never holds a dangling pointer.
View::~View() {
  if (owner) owner->forget(this);
}

// Starts from the view's own rectangle and cuts it by each owner in turn, so a view partly outside
// its group, at any depth, gets only the visible part.
Rect View::getClipRect() const {
  Rect r(makeGlobal({0, 0}), makeGlobal(size));
  for (const Group* g = owner; g; g = g->owner) {
    r.intersect(Rect(g->makeGlobal({0, 0}), g->makeGlobal(g->size)));
  }
  return r;
}

void View::changeBounds(const Rect& bounds) {
  setBounds(bounds);
  drawView();
}

// Works out new bounds after the owner's size changed. It starts from the recorded layout when
// there is one, not from the present bounds, so rounding does not build up: an edge at 1 in an
// owner 80 wide goes to (1*20 + 40)/80 = 0 at width 20, and scaling that 0 back would lose it,
// while the record still gives 1 at width 80. Only without a record does delta supply the old
// size.
void View::calcBounds(Rect& bounds, Point delta) {
  Point ownerSize = owner ? owner->size : Point(0, 0);
  Rect base = layoutKnown_ ? layoutBounds_ : getBounds();
  Point from = layoutKnown_ ? layoutOwnerSize_ : ownerSize - delta;
  Point d = ownerSize - from;
  bounds = base;
  auto grow = [&](int& v, int s, int old, int dd) {
    if (growMode & gfGrowRel) {
      // Adding half the divisor rounds to the nearest cell. An old size of 0 cannot be scaled, so
      // the edge then shifts by the difference.
      v = old > 0 ? (v * s + old / 2) / old : v + dd;
    } else {
      v += dd;
    }
  };
  if (growMode & gfGrowLoX) grow(bounds.a.x, ownerSize.x, from.x, d.x);
  if (growMode & gfGrowHiX) grow(bounds.b.x, ownerSize.x, from.x, d.x);
  if (growMode & gfGrowLoY) grow(bounds.a.y, ownerSize.y, from.y, d.y);
  if (growMode & gfGrowHiY) grow(bounds.b.y, ownerSize.y, from.y, d.y);
  // Only an extent that follows the owner is held to the size limits. A view
  // of fixed size (a dialog, a control) keeps its size and is clipped while
  // the owner is smaller; shrunk, it would stay mangled once the owner grows.
  Point mn, mx;
  sizeLimits(mn, mx);
  if (bounds.width() != base.width() || bounds.width() < 0) {
    // The upper bound is raised to at least the minimum, because std::clamp is undefined when its
    // bounds are reversed.
    bounds.b.x = bounds.a.x + std::clamp(bounds.width(), mn.x, std::max(mn.x, mx.x));
  }
  if (bounds.height() != base.height() || bounds.height() < 0) {
    bounds.b.y = bounds.a.y + std::clamp(bounds.height(), mn.y, std::max(mn.y, mx.y));
  }
}

Point View::layoutOwnerSize() const {
  if (layoutKnown_) return layoutOwnerSize_;
  return owner ? owner->size : Point(0, 0);
}

// If the bounds are still those the layout last set, the earlier record stays. Anything else means
// the view was moved or resized in between, and its present bounds become the new starting point.
void View::noteLayout(Point ownerSize) {
  if (layoutKnown_ && getBounds() == layoutShown_) return;
  layoutBounds_ = getBounds();
  layoutOwnerSize_ = ownerSize;
  layoutShown_ = layoutBounds_;
  layoutKnown_ = true;
}

// The order matters: the record is brought up to date before the bounds change, and the shown
// bounds are taken afterwards, so that noteLayout can later tell this placement from a move by
// other means.
void View::placeByLayout(const Rect& bounds) {
  noteLayout(owner ? owner->size : Point(0, 0));
  if (bounds != getBounds()) changeBounds(bounds);
  layoutShown_ = getBounds();
}

// The owner's size is the maximum, except for views that grow in proportion or have no owner.
void View::sizeLimits(Point& min, Point& max) {
  min = {0, 0};
  if (!(growMode & gfGrowRel) && owner) {
    max = owner->size;
  } else {
    max = {0x7FFF, 0x7FFF};
  }
}

// Clamps the size but not the position, and leaves an unchanged view alone so that nothing is
// redrawn for it.
void View::locate(Rect bounds) {
  Point mn, mx;
  sizeLimits(mn, mx);
  bounds.b.x = bounds.a.x + std::clamp(bounds.width(), mn.x, std::max(mn.x, mx.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.height(), mn.y, std::max(mn.y, mx.y));
  if (bounds != getBounds()) changeBounds(bounds);
}

Point View::makeGlobal(Point local) const {
  for (const View* v = this; v; v = v->owner) local += v->origin;
  return local;
}

Point View::makeLocal(Point global) const {
  for (const View* v = this; v; v = v->owner) global -= v->origin;
  return global;
}

bool View::mouseInView(Point global) const { return getExtent().contains(makeLocal(global)); }

bool View::containsMouse(const Event& e) const { return getState(sfVisible) && mouseInView(e.mouse.where); }

void View::draw() {
  DrawBuffer b(size.x);
  b.moveChar(0, ' ', mapColor(1), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

void View::drawView() { Application::screenDirty = true; }

// A view counts as exposed only if it and every owner are visible and the chain ends at the
// running application; one in a detached group is not.
bool View::exposed() const {
  const View* v = this;
  for (; v; v = v->owner) {
    if (!v->getState(sfVisible)) return false;
    if (!v->owner) return v == Application::instance();
  }
  return false;
}

// Does nothing unless a drawing pass has set a render target. The cells are stored row by row, w
// to a row, and each is tested against the clip and the target, so the coordinates may lie partly
// outside.
void View::writeBuf(int x, int y, int w, int h, const Cell* cells) {
  RenderTarget* t = RenderTarget::current();
  if (!t || !cells) return;
  Rect clip = getClipRect();
  clip.intersect(t->clip);
  Point g = makeGlobal({x, y});
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      Point p = g + Point(col, row);
      if (clip.contains(p) && t->cells->contains(p.x, p.y)) t->cells->at(p.x, p.y) = cells[row * w + col];
    }
  }
}

// Repeats the same buffer line on all h rows; the width is cut to the buffer so that no read goes
// past its end.
void View::writeLine(int x, int y, int w, int h, const DrawBuffer& b) {
  w = std::min(w, b.width());
  for (int row = 0; row < h; ++row) writeBuf(x, y + row, w, 1, b.data());
}

void View::writeChar(int x, int y, uint8_t ch, uint8_t color, int count) {
  if (count <= 0) return;
  DrawBuffer b(count);
  b.moveChar(0, ch, mapColor(color), count);
  writeLine(x, y, count, 1, b);
}

void View::writeStr(int x, int y, std::string_view text, uint8_t color) {
  DrawBuffer b(static_cast<int>(text.size()));
  int n = b.moveStr(0, text, mapColor(color));
  writeLine(x, y, n, 1, b);
}

// Palette entries count from 1. Each palette on the way up turns the index into one for the next
// owner: if entry 2 here holds 7, the next palette is asked for its entry 7. A view without a
// palette passes the index on unchanged, and a zero or an index past the end gives the error
// colour.
uint8_t View::mapColor(uint8_t color) const {
  if (color == 0) return kErrorAttr;
  for (const View* v = this; v; v = v->owner) {
    const Palette* p = v->getPalette();
    if (!p) continue;
    if (color > p->size()) return kErrorAttr;
    color = (*p)[color - 1];
    if (color == 0) return kErrorAttr;
  }
  return color;
}

// The two bytes are mapped separately. A zero high byte stays zero instead of becoming the error
// colour, since it means that no second colour was asked for.
uint16_t View::getColor(uint16_t colors) const {
  uint16_t lo = mapColor(static_cast<uint8_t>(colors & 0xFF));
  uint16_t hi = (colors >> 8) ? mapColor(static_cast<uint8_t>(colors >> 8)) : 0;
  return static_cast<uint16_t>(lo | (hi << 8));
}

void View::setState(uint16_t aState, bool enable) {
  uint16_t before = state;
  state = enable ? (state | aState) : (state & ~aState);
  if (state == before) return;
  drawView();
  if (!owner) return;
  if ((aState & sfVisible) && (options & ofSelectable)) {
    // A hidden view may not stay current: the group first tries another view, and if this one is
    // still current afterwards, it is left with none.
    if (!enable && owner->current == this) owner->selectNext(true);
    if (!enable && owner->current == this) owner->setCurrent(nullptr);
    if (enable && !owner->current) owner->setCurrent(this);
  }
  if (aState & sfFocused) {
    message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
  }
}

void View::select() {
  if (!(options & ofSelectable)) return;
  if (options & ofTopSelect) {
    makeFirst();
  } else if (owner) {
    owner->setCurrent(this);
  }
}

// Works from the top down: each owner must get the focus before this view can. The view now
// current in the group can refuse to give it up by failing its validation, and then nothing is
// selected here.
bool View::focus() {
  if (state & (sfSelected | sfModal)) return true;
  if (!owner) return true;
  if (!owner->focus()) return false;
  View* cur = owner->current;
  if (cur && (cur->options & ofValidate) && !cur->valid(cmReleasedFocus)) return false;
  select();
  return true;
}

View* View::nextView() const {
  if (!owner) return nullptr;
  int i = owner->indexOf(this);
  return owner->at(i + 1);
}

View* View::prevView() const {
  if (!owner) return nullptr;
  int i = owner->indexOf(this);
  return i > 0 ? owner->at(i - 1) : nullptr;
}

void View::makeFirst() { putInFrontOf(owner ? owner->firstView() : nullptr); }

void View::putInFrontOf(View* target) {
  if (!owner) return;
  if (target != this) {
    auto& v = owner->views_;
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end()) return;
    v.erase(it);
    // The target is looked up after the erase, which invalidates earlier iterators. A null target,
    // or one not in the group, puts the view at the end, behind all others.
    auto pos = target ? std::find(v.begin(), v.end(), target) : v.end();
    v.insert(pos, this);
    drawView();
  }
  // A selectable view brought to the front becomes the current one.
  if ((options & ofSelectable) && getState(sfVisible) && owner->firstView() == this) {
    owner->setCurrent(this);
  }
}

void View::handleEvent(Event& event) {
  if (event.what != evMouseDown) return;
  if ((state & (sfSelected | sfDisabled)) || !(options & ofSelectable)) return;
  // The click is used up by selecting the view, unless ofFirstClick lets it through to act at
  // once; it is also dropped when the focus was refused.
  if (!focus() || !(options & ofFirstClick)) clearEvent(event);
}

void View::getEvent(Event& event) {
  if (owner) {
    owner->getEvent(event);
  } else {
    event.what = evNothing;
  }
}

void View::putEvent(const Event& event) {
  if (owner) owner->putEvent(event);
}

// Takes the next event and puts it back, so it stays available to the next reader.
bool View::eventAvail() {
  Event e;
  getEvent(e);
  if (e.what != evNothing) putEvent(e);
  return e.what != evNothing;
}

// Drops events until one matches the mask or the button is released. It returns false on release,
// or when the input has closed, which ends a drag loop in either case.
bool View::mouseEvent(Event& event, uint16_t mask) {
  Application* app = Application::instance();
  do {
    if (app && app->inputClosed()) return false;
    getEvent(event);
  } while (!(event.what & (mask | evMouseUp)));
  return event.what != evMouseUp;
}

// Closed input is reported as Esc, so that a loop waiting for keys, such as the one in dragView,
// comes to an end.
void View::keyEvent(Event& event) {
  Application* app = Application::instance();
  do {
    if (app && app->inputClosed()) {
      event = Event::key(kbEsc);
      return;
    }
    getEvent(event);
  } while (event.what != evKeyDown);
}

uint16_t View::getHelpCtx() const {
  if (state & sfDragging) return hcDragging;
  return helpCtx;
}

void View::endModal(uint16_t command) {
  if (View* top = topView()) top->endModal(command);
}

View* View::topView() {
  if (Group::theTopView) return Group::theTopView;
  for (View* v = this; v; v = v->owner) {
    if (v->state & sfModal) return v;
  }
  return nullptr;
}

bool View::commandEnabled(uint16_t command) { return commandSet().has(command); }

void View::enableCommand(uint16_t command) {
  if (!commandSet().has(command)) commandSetChanged = true;
  commandSet().enable(command);
}

// The flag is raised only for a command that was enabled and is at most 255.
void View::disableCommand(uint16_t command) {
  if (commandSet().has(command) && command <= 255) commandSetChanged = true;
  commandSet().disable(command);
}

// The change is made on a copy so that setCommands can compare it with the live set and raise the
// flag only for a real difference.
void View::enableCommands(const CommandSet& commands) {
  CommandSet s = commandSet();
  s.enable(commands);
  setCommands(s);
}

void View::disableCommands(const CommandSet& commands) {
  CommandSet s = commandSet();
  s.disable(commands);
  setCommands(s);
}

CommandSet View::getCommands() { return commandSet(); }

void View::setCommands(const CommandSet& commands) {
  if (!(commandSet() == commands)) commandSetChanged = true;
  commandSet() = commands;
}

}  // namespace calvora::tui

namespace calvora::tui {

namespace {

// Columns of a dragged view's top line (a window's title bar, from its
// left end) that stay inside the limits, so it can always be taken back.
constexpr int kDragKeepColumns = 10;

// Keeps a dragged view's size within [mn, mx] and its position within the
// limits: fully inside on the limited edges; on the others its top line's
// first kDragKeepColumns columns (all of a narrower one) stay inside.
Rect fitDrag(Point p, Point s, const Rect& limits, Point mn, Point mx, uint8_t mode) {
  s.x = std::clamp(s.x, mn.x, std::max(mn.x, mx.x));
  s.y = std::clamp(s.y, mn.y, std::max(mn.y, mx.y));
  // With limits 0 to 80 and a width of 20, keep is 10, so the left edge may go up to 70; with
  // dmLimitHiX it stops at 60.
  int keep = std::clamp(s.x, 1, kDragKeepColumns);
  int loX = limits.a.x;
  int hiX = (mode & dmLimitHiX) ? limits.b.x - s.x : limits.b.x - keep;
  int loY = (mode & dmLimitLoY) ? limits.a.y : limits.a.y - s.y + 1;
  int hiY = (mode & dmLimitHiY) ? limits.b.y - s.y : limits.b.y - 1;
  // A view larger than the limits would make the high bound fall below the low one; raising it
  // pins the view to the low edge.
  p.x = std::clamp(p.x, loX, std::max(loX, hiX));
  p.y = std::clamp(p.y, loY, std::max(loY, hiY));
  return Rect(p, p + s);
}

}  // namespace

void View::dragView(Event& event, uint8_t mode, Rect limits, Point minSize, Point maxSize) {
  setState(sfDragging, true);
  auto local = [&](Point global) { return owner ? owner->makeLocal(global) : global; };
  if (event.what == evMouseDown) {
    if (mode & dmDragMove) {
      // The grip is the distance from the mouse to the origin, which stops the view from jumping
      // to the pointer. Gripped at column 13 with its origin at 10, the grip is -3, so moving to
      // 20 puts the origin at 17.
      Point grip = origin - local(event.mouse.where);
      do {
        Rect r = fitDrag(local(event.mouse.where) + grip, size, limits, minSize, maxSize, mode);
        locate(r);
      } while (mouseEvent(event, evMouseMove));
    } else {
      // Here the grip links the mouse to the size: width 30 with the mouse at 40 gives -10, and
      // moving to 45 makes the width 35.
      Point grip = size - local(event.mouse.where);
      do {
        Point s = local(event.mouse.where) + grip;
        Rect r = fitDrag(origin, s, limits, minSize, maxSize, mode);
        locate(r);
      } while (mouseEvent(event, evMouseMove));
    }
  } else {
    // Kept so that Esc can put the view back where the keyboard drag began.
    Rect saved = getBounds();
    for (;;) {
      keyEvent(event);
      uint16_t k = event.keyDown.keyCode;
      bool shifted = (event.keyDown.shift & (kShiftLeft | kShiftRight)) != 0;
      Point p = origin, s = size;
      int dx = 0, dy = 0;
      switch (k) {
        case kbLeft: dx = -1; break;
        case kbRight: dx = 1; break;
        case kbUp: dy = -1; break;
        case kbDown: dy = 1; break;
        case kbCtrlLeft: dx = -8; break;
        case kbCtrlRight: dx = 8; break;
        case kbHome: p.x = limits.a.x; break;
        case kbEnd: p.x = limits.b.x - s.x; break;
        case kbPgUp: p.y = limits.a.y; break;
        case kbPgDn: p.y = limits.b.y - s.y; break;
        case kbEnter: setState(sfDragging, false); return;
        case kbEsc:
          locate(saved);
          setState(sfDragging, false);
          return;
        // Other keys go back for the next one without touching the bounds.
        default: continue;
      }
      // Shift with an arrow resizes where growing is allowed. Without Shift an arrow moves the
      // view, and resizes it only if moving is not allowed.
      if (shifted && (mode & dmDragGrow)) {
        s += {dx, dy};
      } else if (mode & dmDragMove) {
        p += {dx, dy};
      } else if (mode & dmDragGrow) {
        s += {dx, dy};
      }
      locate(fitDrag(p, s, limits, minSize, maxSize, mode));
    }
  }
  setState(sfDragging, false);
}

// --- stored form ---

void storeView(ObjStream& s, const View& v) {
  putPoint(s, v.origin);
  putPoint(s, v.size);
  putPoint(s, v.cursor);
  s.putU8(v.growMode);
  s.putU8(v.dragMode);
  s.putU16(v.helpCtx);
  s.putU16(v.state & kStoredState);
  s.putU16(v.options);
  s.putU16(v.eventMask);
}

void loadView(ObjStream& s, View& v) {
  v.origin = getPoint(s);
  v.size = getPoint(s);
  v.cursor = getPoint(s);
  v.growMode = s.getU8();
  v.dragMode = s.getU8();
  v.helpCtx = s.getU16();
  // The mask is applied again on loading, so that a stream cannot switch on state bits that are
  // not meant to be stored.
  v.state = s.getU16() & kStoredState;
  v.options = s.getU16();
  v.eventMask = s.getU16();
  // The check comes after all fields are read. Origin and cursor may be negative, but a size may
  // not, so a stored height of -1 is refused.
  checkStored(s, pointIn(v.origin, -kMaxViewCoord, kMaxViewCoord) && pointIn(v.size, 0, kMaxViewCoord) &&
                     pointIn(v.cursor, -kMaxViewCoord, kMaxViewCoord));
}

void RegisterViewKind(StreamRegistry& r) { r.add<View, View>(kViewKind, loadView, storeView); }

}  // namespace calvora::tui
