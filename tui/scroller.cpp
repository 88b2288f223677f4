/*
 * Keeps a position in a larger area in step with up to two scroll bars. Keys, the wheel and a
 * bar's broadcast each work out a target position and pass it to scrollTo, which clamps it, stores
 * delta, updates the bars through syncBars and calls scrollDraw if the position moved. syncing_
 * stops the broadcasts that syncBars causes from coming back as new moves.
 */
#include "tui/scroller.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/scroll_bar.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

Scroller::Scroller(const Rect& bounds, ScrollBar* h, ScrollBar* v)
    : View(bounds), hScrollBar(h), vScrollBar(v) {
  options |= ofSelectable;
  eventMask |= evBroadcast | evMouseWheel;
  syncBars();
}

const Palette* Scroller::getPalette() const {
  // Onto a window's scroller normal and selected text.
  static const Palette p = {6, 7};
  return &p;
}

// The largest position is the limit less the visible size: 40 rows with 10 shown give 0-30. The
// page step is one less than the size, 9 here, so one row stays in view. The old flag is restored,
// not cleared, so a nested call keeps the outer one's guard.
void Scroller::syncBars() {
  bool was = syncing_;
  syncing_ = true;
  if (hScrollBar) {
    hScrollBar->setParams(delta.x, 0, std::max(limit.x - size.x, 0), std::max(size.x - 1, 1), 1);
  }
  if (vScrollBar) {
    vScrollBar->setParams(delta.y, 0, std::max(limit.y - size.y, 0), std::max(size.y - 1, 1), 1);
  }
  syncing_ = was;
}

void Scroller::scrollTo(int x, int y) {
  Point d(std::clamp(x, 0, std::max(limit.x - size.x, 0)), std::clamp(y, 0, std::max(limit.y - size.y, 0)));
  bool moved = d != delta;
  delta = d;
  syncBars();
  // delta and the bars are already up to date here, so an override of scrollDraw can read them.
  if (moved) scrollDraw();
}

void Scroller::setLimit(int x, int y) {
  limit = {std::max(x, 0), std::max(y, 0)};
  scrollTo(delta.x, delta.y);
  syncBars();
}

void Scroller::scrollDraw() { drawView(); }

void Scroller::changeBounds(const Rect& bounds) {
  // The base call comes first because the clamp below needs the new size.
  View::changeBounds(bounds);
  scrollTo(delta.x, delta.y);
  syncBars();
}

void Scroller::setState(uint16_t aState, bool enable) {
  View::setState(aState, enable);
  if (aState & (sfActive | sfSelected)) drawView();
}

bool Scroller::scrollKey(uint16_t keyCode) {
  Point d = delta;
  int page = std::max(size.y - 1, 1);
  switch (keyCode) {
    case kbUp: d.y -= 1; break;
    case kbDown: d.y += 1; break;
    case kbLeft: d.x -= 1; break;
    case kbRight: d.x += 1; break;
    case kbPgUp: d.y -= page; break;
    case kbPgDn: d.y += page; break;
    case kbHome: d.x = 0; break;
    // May lie past the end; scrollTo brings it back to limit.x - size.x.
    case kbEnd: d.x = limit.x; break;
    case kbCtrlPgUp: d = {0, 0}; break;
    case kbCtrlPgDn: d.y = limit.y; break;
    default: return false;
  }
  scrollTo(d.x, d.y);
  return true;
}

void Scroller::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evKeyDown && getState(sfSelected)) {
    if (scrollKey(event.keyDown.keyCode)) clearEvent(event);
  } else if (event.what == evMouseWheel) {
    scrollTo(delta.x, delta.y + 3 * event.mouse.wheel);
    clearEvent(event);
  } else if (event.what == evBroadcast && event.message.command == cmScrollBarChanged) {
    void* bar = event.message.infoPtr;
    // The owner may hold other bars, so the sender is compared with the scroller's own two.
    if (!syncing_ && bar != nullptr && (bar == hScrollBar || bar == vScrollBar)) {
      int x = hScrollBar ? hScrollBar->value : delta.x;
      int y = vScrollBar ? vScrollBar->value : delta.y;
      if (x != delta.x || y != delta.y) scrollTo(x, y);
    }
  }
}

// --- stored form ---

namespace {

void LoadScroller(ObjStream& s, Scroller& v) {
  loadView(s, v);
  readPeer(s, v.hScrollBar);
  readPeer(s, v.vScrollBar);
  v.delta = getPoint(s);
  v.limit = getPoint(s);
  // Checked, not clamped: a 10-column view of a 30-column area accepts delta.x from 0 to 20.
  checkStored(s, pointIn(v.limit, 0, 32767) && inRange(v.delta.x, 0, std::max(v.limit.x - v.size.x, 0)) &&
                     inRange(v.delta.y, 0, std::max(v.limit.y - v.size.y, 0)));
}

void StoreScroller(ObjStream& s, const Scroller& v) {
  storeView(s, v);
  writePeer(s, v.hScrollBar);
  writePeer(s, v.vScrollBar);
  putPoint(s, v.delta);
  putPoint(s, v.limit);
}

}  // namespace

void RegisterScrollerKind(StreamRegistry& r) {
  r.add<View, Scroller>(kScrollerKind, LoadScroller, StoreScroller);
}

}  // namespace calvora::tui
