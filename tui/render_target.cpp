/*
 * Paints a tree of views into a cell buffer. Constructing a target makes it the current one and
 * destroying it brings back the one before, so targets may nest but must end in reverse order.
 */
#include "tui/render_target.h"

#include "tui/group.h"

namespace calvora::tui {

namespace {
RenderTarget* g_current = nullptr;
constexpr uint8_t kShadowAttr = 0x08;
}  // namespace

RenderTarget::RenderTarget(CellBuffer* c, const Rect& r) : cells(c), clip(r), previous_(g_current) {
  g_current = this;
}

RenderTarget::~RenderTarget() { g_current = previous_; }

RenderTarget* RenderTarget::current() { return g_current; }

void RenderTarget::paint(View* view) {
  if (!view || !view->getState(sfVisible)) return;
  view->draw();
  auto* group = dynamic_cast<Group*>(view);
  if (!group) return;
  const auto subs = group->subviews();  // draw() must not change them; copy anyway
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    View* sub = *it;
    if (!sub->getState(sfVisible)) continue;
    paint(sub);
    if (sub->getState(sfShadow)) shadow(sub);
  }
}

void RenderTarget::shadow(View* view) {
  // The shadow lies outside the view itself, so it is clipped to the owner's area.
  Rect ownerClip = view->owner ? view->owner->getClipRect() : clip;
  ownerClip.intersect(clip);
  Point g = view->makeGlobal({0, 0});
  auto darken = [&](int x, int y) {
    if (ownerClip.contains({x, y}) && cells->contains(x, y)) cells->at(x, y).attr = kShadowAttr;
  };
  // A 10 by 3 view at (5, 2) darkens columns 15 and 16 in rows 3 to 5, then columns 7 to 14 in row
  // 5.
  for (int y = g.y + 1; y <= g.y + view->size.y; ++y) {
    darken(g.x + view->size.x, y);
    darken(g.x + view->size.x + 1, y);
  }
  for (int x = g.x + 2; x < g.x + view->size.x; ++x) darken(x, g.y + view->size.y);
}

}  // namespace calvora::tui
