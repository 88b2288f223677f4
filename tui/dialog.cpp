#include "tui/dialog.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/stream_registry.h"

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
  } else if (event.what == evBroadcast && event.message.command == cmReceivedFocus &&
             event.message.infoPtr != this && owner && (size.x > owner->size.x || size.y > owner->size.y)) {
    // Larger than the screen: moved so the newly focused control shows.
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

namespace {

// The start of a span of length len in room cells: inside when it fits,
// else at 0; then moved so the focused part [lo, hi) is inside, its near
// edge winning when even that does not fit.
int fitSpan(int at, int len, int room, int lo, int hi) {
  at = std::clamp(at, 0, std::max(0, room - len));
  if (at + hi > room) at = room - hi;
  if (at + lo < 0) at = -lo;
  return at;
}

}  // namespace

void Dialog::calcBounds(Rect& bounds, Point delta) {
  Window::calcBounds(bounds, delta);
  if (!owner) return;
  Point room = owner->size;
  Rect rec = layoutBounds();
  Point recRoom = layoutOwnerSize();
  if ((options & ofCenterX) && rec.a.x == (recRoom.x - rec.width()) / 2) {
    bounds.move((room.x - bounds.width()) / 2 - bounds.a.x, 0);
  }
  if ((options & ofCenterY) && rec.a.y == (recRoom.y - rec.height()) / 2) {
    bounds.move(0, (room.y - bounds.height()) / 2 - bounds.a.y);
  }
  Rect focus = current ? current->getBounds() : Rect(0, 0, 0, 0);
  Point at(fitSpan(bounds.a.x, bounds.width(), room.x, focus.a.x, focus.b.x),
           fitSpan(bounds.a.y, bounds.height(), room.y, focus.a.y, focus.b.y));
  bounds.move(at.x - bounds.a.x, at.y - bounds.a.y);
}

// Placed by the owner's layout rule at the owner's present size, so the
// place the user or the program gave it is kept for a later resize.
void Dialog::keepInView() {
  if (!owner) return;
  Rect r;
  calcBounds(r, Point(0, 0));
  placeByLayout(r);
}

uint16_t Dialog::execute() {
  keepInView();
  return Window::execute();
}

bool Dialog::valid(uint16_t command) {
  if (command == cmCancel) return true;
  return Group::valid(command);
}

// --- stored form ---

namespace {

void LoadDialog(ObjStream& s, Dialog& d) { loadWindow(s, d); }

void StoreDialog(ObjStream& s, const Dialog& d) { storeWindow(s, d); }

}  // namespace

void RegisterDialogKind(StreamRegistry& r) { r.add<View, Dialog>(kDialogKind, LoadDialog, StoreDialog); }

}  // namespace calvora::tui
