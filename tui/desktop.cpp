/*
 * Arranges the windows lying over a background and moves the selection among them. The code relies
 * on subviews() running from front to back: tiling and cascading assign places in that order, and
 * the next and previous commands find their window by it.
 */
#include "tui/desktop.h"

#include <cmath>

#include "tui/commands.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

Desktop::Desktop(const Rect& bounds) : Group(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  // The group takes ownership on insert; background only points at the view, for later use as the
  // rear limit.
  if (auto b = initBackground(getExtent())) background = static_cast<Background*>(insert(std::move(b)));
}

std::unique_ptr<Background> Desktop::initBackground(const Rect& bounds) {
  return std::make_unique<Background>(bounds, 0xB0);
}

namespace {

bool tileable(const View* v) { return (v->options & ofTileable) && v->getState(sfVisible); }

}  // namespace

bool Desktop::hasTileable() const { return firstThat(tileable) != nullptr; }

void Desktop::cascade(const Rect& r) {
  std::vector<View*> wins;
  for (View* v : subviews())
    if (tileable(v)) wins.push_back(v);
  if (wins.empty()) return;
  int n = static_cast<int>(wins.size());
  Point mn, mx;
  wins.front()->sizeLimits(mn, mx);
  // Each window one cell down and right of the one behind it; the front-most
  // gets the largest offset. Too many windows share the last offset.
  int maxStep = std::min(r.width() - mn.x, r.height() - mn.y);
  // The area is smaller than the front window's minimum size, so nothing is moved.
  if (maxStep < 0) return;
  int steps = std::min(n - 1, maxStep);
  for (int i = 0; i < n; ++i) {
    // Three windows get offsets 2, 1, 0 from the front. If only one step fits, four get 1, 0, 0,
    // 0.
    int k = std::max(0, steps - i);
    Rect b(r.a.x + k, r.a.y + k, r.b.x, r.b.y);
    wins[i]->locate(b);
  }
}

void Desktop::tile(const Rect& r) {
  std::vector<View*> wins;
  for (View* v : subviews())
    if (tileable(v)) wins.push_back(v);
  int n = static_cast<int>(wins.size());
  if (n == 0) return;
  // A grid as square as possible; the extra windows go to the last columns.
  int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  int rows = (n + cols - 1) / cols;
  if (tileColumnsFirst) std::swap(cols, rows);
  int index = 0;
  for (int c = 0; c < cols && index < n; ++c) {
    int remainingCols = cols - c;
    // Rounds up over the columns left: 5 windows in 3 columns are split 2, 2, 1.
    int inCol = (n - index + remainingCols - 1) / remainingCols;
    for (int row = 0; row < inCol && index < n; ++row, ++index) {
      // Neighbours compute their shared edge by the same formula, so rounding leaves no gaps: 80
      // columns in three split at 26 and 53.
      Rect b(r.a.x + r.width() * c / cols, r.a.y + r.height() * row / inCol,
             r.a.x + r.width() * (c + 1) / cols, r.a.y + r.height() * (row + 1) / inCol);
      // Front-most window at the top left.
      wins[index]->locate(b);
    }
  }
}

void Desktop::handleEvent(Event& event) {
  Group::handleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmNext:
      // The current window goes to the back; the one behind it comes forward.
      if (current && valid(cmReleasedFocus)) {
        View* cur = current;
        cur->putInFrontOf(background);
        if (View* front =
                firstThat([](View* v) { return (v->options & ofSelectable) && v->getState(sfVisible); })) {
          front->select();
        }
      }
      clearEvent(event);
      break;
    case cmPrev:
      if (valid(cmReleasedFocus)) {
        View* back = nullptr;
        for (View* v : subviews()) {
          // No early exit: the last match is the rearmost window.
          if ((v->options & ofSelectable) && v->getState(sfVisible)) back = v;
        }
        if (back && back != current) back->select();
      }
      clearEvent(event);
      break;
    default: break;
  }
}

// --- stored form ---

namespace {

void LoadDesktop(ObjStream& s, Desktop& d) {
  // The order must match StoreDesktop. The group comes first because background refers to one of
  // its subviews.
  loadGroup(s, d);
  readSubView(s, d, d.background);
  d.tileColumnsFirst = s.getBool();
}

void StoreDesktop(ObjStream& s, const Desktop& d) {
  storeGroup(s, d);
  writeSubView(s, d, d.background);
  s.putBool(d.tileColumnsFirst);
}

}  // namespace

void RegisterDesktopKind(StreamRegistry& r) { r.add<View, Desktop>(kDesktopKind, LoadDesktop, StoreDesktop); }

}  // namespace calvora::tui
