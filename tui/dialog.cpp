#include "tui/dialog.h"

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

bool Dialog::valid(uint16_t command) {
  if (command == cmCancel) return true;
  return Group::valid(command);
}

}  // namespace calvora::tui
