// The menu line at the top of the screen. F10 (cmMenu) highlights it,
// Alt+letter opens the title with that shortcut, a click opens the title
// under the mouse; hot keys of items run their commands while it is closed.
// A chosen command is put as an evCommand event.
#pragma once
#include "tui/menu_view.h"

namespace calvora::tui {

class MenuBox;

class MenuBar : public MenuView {
 public:
  MenuBar() = default;
  MenuBar(const Rect& bounds, std::shared_ptr<Menu> menu);
  const char* kind() const override { return "MenuBar"; }
  void draw() override;
  void handleEvent(Event& event) override;
  Rect itemRect(int index) const override;
  // Tracks from title `start`, with its box open or not; returns the
  // chosen command, 0 for none.
  uint16_t track(int start, bool open);
  uint16_t execute() override { return track(current >= 0 ? current : 0, false); }
  // Entered by F10 with nothing opened yet the bar leaves the status line
  // as it is; moving to another title or opening a box shows the menu's.
  bool showsHelpCtx() const override { return !entered_; }
  // The box for title `index`, placed below it (not yet inserted).
  std::unique_ptr<MenuBox> boxFor(int index);

 private:
  bool barStep(bool* open, uint16_t* cmd);
  bool openStep(bool* open, uint16_t* cmd);
  bool entered_ = false;  // tracked from F10, still on the first title, no box opened
};

class StreamRegistry;
// Stored form (see stream_views.h): MenuView.
void RegisterMenuBarKind(StreamRegistry& registry);

}  // namespace calvora::tui
