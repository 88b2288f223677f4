/*
 * Keeps an ordered list of owned views and makes them act as one: events, state changes, resizing
 * and data records that reach the group are passed on to them. handleEvent sorts an event by
 * class, and the routing helpers offer it to sub-views through delivers(). execView nests a modal
 * loop and puts back the selection, top view and commands it found. Handlers may remove views
 * while an event is under way, so loops that can go on after a handler walk a copy of the list and
 * check membership first.
 */
#include "tui/group.h"

#include <algorithm>
#include <cstring>

#include "tui/application.h"
#include "tui/commands.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

View* Group::theTopView = nullptr;

Group::Group(const Rect& bounds) : View(bounds) {
  // The full event mask lets each event class reach the group, since it must receive an event
  // before it can route it to a sub-view.
  options |= ofSelectable;
  eventMask = 0xFFFF;
}

Group::~Group() {
  current = nullptr;
  removeAll();
}

// A null target, or one that is not in the group, puts the view at the back. Centring works on the
// sizes at this moment: a view 30 wide in a group 80 wide gets origin.x 25.
View* Group::insertBefore(std::unique_ptr<View> view, View* target) {
  if (!view) return nullptr;
  View* v = view.release();
  if ((v->options & ofCenterX) && size.x > 0) v->origin.x = (size.x - v->size.x) / 2;
  if ((v->options & ofCenterY) && size.y > 0) v->origin.y = (size.y - v->size.y) / 2;
  auto pos = target ? std::find(views_.begin(), views_.end(), target) : views_.end();
  views_.insert(pos, v);
  v->owner = this;
  // The owner is set before any state change, so code run by setState already finds the view in
  // its group.
  if (getState(sfActive) && (v->options & ofSelectable)) v->setState(sfActive, true);
  // A new window comes to the front selected; in a dialog the first
  // control inserted stays the current one.
  if ((v->options & ofSelectable) && v->getState(sfVisible)) {
    if (v->options & ofTopSelect) {
      setCurrent(v);
    } else if (!current) {
      setCurrent(v);
    }
  }
  if (exposed()) v->awaken();
  drawView();
  return v;
}

std::unique_ptr<View> Group::remove(View* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return nullptr;
  // The selection moves on while the view is still listed, because selectNext starts from its
  // index. If no other view can take it, the search comes back to this one and current is cleared.
  if (current == view) {
    selectNext(false);
    if (current == view) setCurrent(nullptr);
  }
  // Selecting another view may reorder the list, so the earlier iterator can't be trusted.
  it = std::find(views_.begin(), views_.end(), view);
  views_.erase(it);
  view->owner = nullptr;
  if (theTopView == view) theTopView = nullptr;
  drawView();
  return std::unique_ptr<View>(view);
}

// Unlike remove(), this sends the view no setState calls and selects no successor, as the view is
// already being destroyed.
void Group::forget(View* view) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it != views_.end()) views_.erase(it);
  if (current == view) current = nullptr;
  if (theTopView == view) theTopView = nullptr;
  drawView();
}

void Group::removeAll() {
  current = nullptr;
  while (!views_.empty()) {
    View* v = views_.back();
    // Unlinked before it is deleted, so the list never holds a dangling pointer.
    views_.pop_back();
    if (theTopView == v) theTopView = nullptr;
    v->owner = nullptr;
    delete v;
  }
}

int Group::indexOf(const View* v) const {
  auto it = std::find(views_.begin(), views_.end(), v);
  return it == views_.end() ? -1 : static_cast<int>(it - views_.begin());
}

// The old view loses focus before selection, and the new one gains them in the opposite order.
// With asNormal false, a modal old view keeps sfSelected.
void Group::setCurrent(View* view, bool asNormal) {
  if (current == view) return;
  View* old = current;
  if (old) {
    if (getState(sfFocused)) old->setState(sfFocused, false);
    if (asNormal || !old->getState(sfModal)) old->setState(sfSelected, false);
  }
  current = view;
  if (view) {
    view->setState(sfSelected, true);
    if (getState(sfFocused)) view->setState(sfFocused, true);
  }
}

void Group::selectNext(bool forwards) {
  int n = static_cast<int>(views_.size());
  if (n == 0) return;
  int start = current ? indexOf(current) : (forwards ? 0 : n - 1);
  // Insertion order runs from the back of the z-order to the front.
  int step = forwards ? -1 : 1;
  // The added n keeps the index from going negative: with 3 views, forwards from index 0 gives ((0
  // - 1) % 3 + 3) % 3 = 2, the back. The n steps end on the starting view, so it is tried last.
  int i = start;
  for (int k = 0; k < n; ++k) {
    i = ((i + step) % n + n) % n;
    View* p = views_[i];
    if ((p->state & (sfVisible | sfDisabled)) == sfVisible && (p->options & ofSelectable)) {
      if (p != current) p->select();
      return;
    }
  }
}

bool Group::focusNext(bool forwards) {
  if (current && (current->options & ofValidate) && !current->valid(cmReleasedFocus)) return false;
  selectNext(forwards);
  return true;
}

// When the input closes, the loop ends with cmCancel (cmQuit for the
// application) without asking valid(): nothing refused can slip through as
// accepted, and nothing waits for input that will not come.
uint16_t Group::execute() {
  Application* app = Application::instance();
  for (;;) {
    endState = 0;
    while (endState == 0) {
      if (app && app->inputClosed()) {
        endState = (this == app) ? cmQuit : cmCancel;
        return endState;
      }
      Event e;
      getEvent(e);
      handleEvent(e);
    }
    // A refused command goes round the outer loop, which zeroes endState and keeps the group
    // running.
    if (valid(endState)) return endState;
  }
}

uint16_t Group::execView(View* p) {
  if (!p) return cmCancel;
  uint16_t saveOptions = p->options;
  Group* saveOwner = p->owner;
  View* saveTop = theTopView;
  View* saveCurrent = current;
  CommandSet saveCommands = getCommands();
  theTopView = p;
  // Without ofSelectable, insert() does not make the view current by itself; setCurrent below does
  // so with asNormal false.
  p->options &= ~ofSelectable;
  p->setState(sfModal, true);
  if (!saveOwner) insert(std::unique_ptr<View>(p));
  setCurrent(p, false);
  uint16_t result = p->execute();
  // The previous current view comes back before the modal one leaves, so
  // removing it selects nothing else and keeps the z-order.
  setCurrent(indexOf(saveCurrent) >= 0 ? saveCurrent : nullptr, false);
  // The group owned the view only for the run; release() gives it back to the caller undeleted.
  // remove() also clears theTopView, so the saved one is restored afterwards.
  if (!saveOwner) remove(p).release();
  p->setState(sfModal, false);
  p->options = saveOptions;
  theTopView = saveTop;
  setCommands(saveCommands);
  return result;
}

void Group::endModal(uint16_t command) {
  if (state & sfModal) {
    endState = command;
  } else {
    View::endModal(command);
  }
}

bool Group::valid(uint16_t command) {
  // A focus change concerns only the current view; other commands need the consent of every
  // sub-view still in the group.
  if (command == cmReleasedFocus) {
    if (current && (current->options & ofValidate)) return current->valid(command);
    return true;
  }
  const auto subs = views_;
  for (View* v : subs) {
    if (indexOf(v) >= 0 && !v->valid(command)) return false;
  }
  return true;
}

namespace {

// A disabled view misses mouse, key and command events but can still get broadcasts. In the
// Focused phase the option flags are not looked at.
bool delivers(const View* p, const Event& e, Phase phase) {
  if ((p->state & sfDisabled) && (e.what & (positionalEvents | focusedEvents))) return false;
  if (phase == Phase::PreProcess && !(p->options & ofPreProcess)) return false;
  if (phase == Phase::PostProcess && !(p->options & ofPostProcess)) return false;
  return (e.what & p->eventMask) != 0;
}

}  // namespace

void Group::forEachDelivering(Event& event) {
  const auto subs = views_;
  for (View* p : subs) {
    if (event.what == evNothing) return;
    if (indexOf(p) < 0) continue;  // removed by an earlier handler
    if (delivers(p, event, phase)) p->handleEvent(event);
  }
}

void Group::routeFocused(Event& event) {
  phase = Phase::PreProcess;
  forEachDelivering(event);
  phase = Phase::Focused;
  // A current view that also has ofPreProcess or ofPostProcess can be offered the same event again
  // in that pass, and tells the passes apart by phase.
  if (current && event.what != evNothing && delivers(current, event, phase)) current->handleEvent(event);
  phase = Phase::PostProcess;
  forEachDelivering(event);
  phase = Phase::Focused;
}

// The first view under the mouse ends the search even when it is disabled or masks the event out,
// so nothing behind it is clicked through. Returning at once also makes it harmless if the handler
// changes the list.
void Group::routePositional(Event& event) {
  for (View* p : views_) {
    if (p->containsMouse(event)) {
      if (delivers(p, event, Phase::Focused)) p->handleEvent(event);
      return;
    }
  }
}

void Group::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evNothing) return;
  if (event.what & focusedEvents) {
    routeFocused(event);
  } else if (event.what & positionalEvents) {
    phase = Phase::Focused;
    routePositional(event);
  } else {
    phase = Phase::Focused;
    forEachDelivering(event);
  }
}

void Group::setState(uint16_t aState, bool enable) {
  View::setState(aState, enable);
  // Active and dragging states spread to all sub-views, but focus follows only the current one.
  if (aState & (sfActive | sfDragging)) {
    for (View* v : views_) v->setState(aState & (sfActive | sfDragging), enable);
  }
  if ((aState & sfFocused) && current) current->setState(sfFocused, enable);
}

void Group::changeBounds(const Rect& bounds) {
  // Growing from 30x10 to 40x12 gives delta (10, 2). A zero delta is a plain move, which leaves
  // the sub-views' bounds alone.
  Point delta = (bounds.b - bounds.a) - size;
  if (delta == Point(0, 0)) {
    setBounds(bounds);
    drawView();
    return;
  }
  Point oldSize = size;
  for (View* v : views_) v->noteLayout(oldSize);
  setBounds(bounds);
  for (View* v : views_) {
    Rect r;
    v->calcBounds(r, delta);
    v->changeBounds(r);
    // Read back from the view, since its changeBounds may settle on something other than r.
    v->layoutShown_ = v->getBounds();
  }
  drawView();
}

void Group::draw() {}

uint16_t Group::getHelpCtx() const {
  uint16_t h = current ? current->getHelpCtx() : hcNoContext;
  return h == hcNoContext ? View::getHelpCtx() : h;
}

// Data records of the sub-views follow one another in insertion order.
size_t Group::dataSize() const {
  size_t n = 0;
  for (View* v : views_) n += v->dataSize();
  return n;
}

void Group::getData(void* rec) const {
  auto* out = static_cast<uint8_t*>(rec);
  // New views normally go in front, so walking from the back gives insertion order. With records
  // of 2 and 4 bytes, the second starts at offset 2. The caller's buffer must hold dataSize()
  // bytes.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    (*it)->getData(out);
    out += (*it)->dataSize();
  }
}

void Group::setData(const void* rec) {
  const auto* in = static_cast<const uint8_t*>(rec);
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    (*it)->setData(in);
    in += (*it)->dataSize();
  }
}

void Group::awaken() {
  for (View* v : views_) v->awaken();
}

View* message(View* receiver, uint16_t what, uint16_t command, void* infoPtr) {
  if (!receiver) return nullptr;
  Event e;
  e.what = what;
  e.message.command = command;
  e.message.infoPtr = infoPtr;
  receiver->handleEvent(e);
  // The answer is whatever infoPtr holds once the event is cleared, so a receiver that clears it
  // must leave a View pointer or null there.
  if (e.what == evNothing) return static_cast<View*>(e.message.infoPtr);
  return nullptr;
}

// --- stored form ---

void writeSubView(ObjStream& s, const Group& g, const View* v) {
  // Stored as index plus one, leaving 0 for none: index 2 is written as 3, and a view outside the
  // group as 0.
  int i = v ? g.indexOf(v) : -1;
  s.putU16(static_cast<uint16_t>(i + 1));
}

View* readSubViewOf(ObjStream& s, Group& g) {
  int i = s.getU16();
  if (!s.ok() || i == 0) return nullptr;
  // Needs the sub-views loaded already; an index past the end fails the stream instead of passing
  // for none.
  View* v = g.at(i - 1);
  if (v == nullptr) s.fail(stError, siBadReference);
  return v;
}

void storeGroup(ObjStream& s, const Group& g) {
  storeView(s, g);
  const auto& views = g.subviews();
  if (views.size() > kMaxSubViews) {
    s.fail(stWriteError, siBadCount);
    return;
  }
  std::vector<const void*> members(views.begin(), views.end());
  ObjStream::GroupWriteScope scope(s, std::move(members));
  s.putU16(static_cast<uint16_t>(views.size()));
  for (const View* v : views) s.writeObject<View>(v);
  writeSubView(s, g, g.current);
}

void loadGroup(ObjStream& s, Group& g) {
  loadView(s, g);
  int n = s.getCount(kMaxSubViews, 2);
  {
    ObjStream::GroupReadScope scope(s);
    for (int i = 0; i < n && s.ok(); ++i) {
      auto v = s.readObject<View>();
      if (v) g.insertBefore(std::move(v), nullptr);  // keeps the stored order
    }
    if (!s.ok()) return;
    // Taken once all sub-views are in, so the list passed to resolve() is complete.
    std::vector<void*> members(g.subviews().begin(), g.subviews().end());
    scope.resolve(members);
  }
  View* cur = nullptr;
  readSubView(s, g, cur);
  // Inserting may have made some view current already, so the stored choice is applied last, even
  // when it is none.
  if (s.ok()) g.setCurrent(cur);
}

void RegisterGroupKind(StreamRegistry& r) { r.add<View, Group>(kGroupKind, loadGroup, storeGroup); }

}  // namespace calvora::tui
