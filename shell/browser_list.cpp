#include "shell/browser_list.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "shell/commands.h"

namespace calvora::shell {

// Enter and a double click (the list-item-selected broadcast) become
// cmItemChosen, which travels on to the window as a command.
void BrowserList::handleEvent(tui::Event& event) {
  bool chosen = (event.what == tui::evKeyDown && event.keyDown.keyCode == kbEnter) ||
                (event.what == tui::evBroadcast && event.message.command == tui::cmListItemSelected);
  if (chosen) {
    event.what = tui::evCommand;
    event.message.command = cmItemChosen;
    event.message.infoPtr = this;
    return;
  }
  tui::ListBox::handleEvent(event);
}

std::string BrowserList::getText(int item, int maxLen) const {
  int shown = size.x - 1;
  return tui::ListBox::getText(item, shown > 0 ? std::min(maxLen, shown) : maxLen);
}

}  // namespace calvora::shell
