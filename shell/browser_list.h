// The list box of a browser window: one column, its items' texts from the
// window's record list, asked for at the width the box shows (one cell is
// its left margin), so a line laid out in columns keeps them in view. Enter and the list-item-selected
// broadcast (a double click) become the command cmItemChosen, which goes on to the window. Stored form: the
// framework's list box (kind 203); a loaded one shows no list until its window hands it one.
#pragma once
#include "tui/list_box.h"

namespace calvora::shell {

class BrowserList : public tui::ListBox {
 public:
  BrowserList() = default;
  BrowserList(const tui::Rect& bounds, tui::ScrollBar* vScrollBar) : tui::ListBox(bounds, 1, vScrollBar) {}
  const char* kind() const override { return "BrowserList"; }
  void handleEvent(tui::Event& event) override;
  std::string getText(int item, int maxLen) const override;
};

}  // namespace calvora::shell
