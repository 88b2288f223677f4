// A pull-down box of menu items with a single-line frame and a shadow.
// Up/Down/Home/End move, Enter or the item's letter chooses, Right opens a
// sub-menu, Left and Esc close, a click chooses.
#pragma once
#include "tui/menu_view.h"

namespace calvora::tui {

class MenuBox : public MenuView {
 public:
  MenuBox() = default;
  // bounds.a is the top-left corner; the size comes from the items, and
  // the box is moved to fit inside `limits`.
  MenuBox(const Rect& bounds, std::shared_ptr<Menu> menu, MenuView* parent, const Rect& limits);
  const char* kind() const override { return "MenuBox"; }
  void draw() override;
  Rect itemRect(int index) const override;
  // Tracks this level until it ends (the box must be in a group).
  MenuTrack track();
  // The size the items need.
  static Point neededSize(const Menu& menu);

 private:
  MenuTrack choose(int index);
  MenuTrack mouse(Event& e, bool* pressed);
  MenuTrack key(Event& e, bool* done);
};

class StreamRegistry;
// Stored form (see stream_views.h): MenuView.
void RegisterMenuBoxKind(StreamRegistry& registry);

}  // namespace calvora::tui
