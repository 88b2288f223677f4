#include "tui/dialog.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"

namespace calvora::tui {

Dialog::Dialog(const Rect& bounds, std::string aTitle) : Window(bounds, std::move(aTitle), wnNoNumber) {
  growMode = 0;
  flags = wfMove | wfClose;
  palette = wpGrayWindow;
}

const Palette* Dialog::getPalette() const { return &dialogPalette(); }

void Dialog::handleEvent(Event& event) {
  Window::handleEvent(event);
  if (event.what == evKeyDown) {
    switch (event.keyDown.keyCode) {
      case kbEsc:
        clearEvent(event);
        putEvent(Event::command(cmCancel));
        break;
      case kbEnter: {
        clearEvent(event);
        putEvent(Event::broadcast(cmDefault));
        break;
      }
      default: break;
    }
  } else if (event.what == evBroadcast && event.message.command == cmScreenChanged) {
    keepInView();
  } else if (event.what == evCommand) {
    switch (event.message.command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        if (getState(sfModal)) {
          endModal(event.message.command);
          clearEvent(event);
        }
        break;
      default: break;
    }
  }
}

// After the screen shrank: moved back so its top left, and as much of the
// rest as fits, is on the owner. Its size is left alone (see calcBounds).
void Dialog::keepInView() {
  if (!owner) return;
  Point o(std::clamp(origin.x, 0, std::max(0, owner->size.x - size.x)),
          std::clamp(origin.y, 0, std::max(0, owner->size.y - size.y)));
  if (o != origin) changeBounds(Rect(o, o + size));  // locate() would clamp the size
}

bool Dialog::valid(uint16_t command) {
  if (command == cmCancel) return true;
  return Group::valid(command);
}

}  // namespace calvora::tui
