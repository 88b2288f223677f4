/*
 * Draws a push button and turns mouse, key and broadcast events into calls of press(), which sends
 * the command. handleEvent passes each event to mouse(), key() or broadcast(), and none of them
 * presses a disabled button. Buttons of one owner trade the default role by broadcast:
 * makeDefault() announces the change and the bfDefault button answers it in broadcast(). amDefault
 * is the role at this moment, while the bfDefault flag is the permanent claim to it.
 */
#include "tui/button.h"

#include "platform/terminal/key_codes.h"
#include "tui/alt_keys.h"
#include "tui/commands.h"
#include "tui/group.h"
#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

namespace {
constexpr uint8_t kShadowRight = 0xDC;   // lower half block
constexpr uint8_t kShadowBottom = 0xDF;  // upper half block
}  // namespace

Button::Button(const Rect& bounds, std::string t, uint16_t cmd, uint8_t f)
    : View(bounds), title(std::move(t)), command(cmd), flags(f), amDefault((f & bfDefault) != 0) {
  // Pre- and post-processing bring in keys while another view has the focus; the shortcuts in
  // key() depend on this.
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
  if (!commandEnabled(cmd)) state |= sfDisabled;
}

const Palette* Button::getPalette() const {
  static const Palette p = {10, 11, 12, 13, 14, 15};
  return &p;
}

void Button::draw() { drawState(down_); }

void Button::drawState(bool down) {
  uint16_t colors;
  // The order decides: disabled beats selected, and selected beats default. The low byte picks the
  // face's palette entry and the high byte the shortcut letter's, so 0x0503 is entry 3 with entry
  // 5.
  if (getState(sfDisabled)) {
    colors = getColor(0x0404);
  } else if (getState(sfActive) && getState(sfSelected)) {
    colors = getColor(0x0503);
  } else if (getState(sfActive) && amDefault) {
    colors = getColor(0x0502);
  } else {
    colors = getColor(0x0501);
  }
  uint8_t face = static_cast<uint8_t>(colors & 0xFF);
  uint8_t shadow = mapColor(6);
  int s = size.x - 1;                      // the shadow column
  int rows = size.y > 1 ? size.y - 1 : 1;  // face rows; the last row is the shadow
  int titleRow = (rows - 1) / 2;
  int shift = down ? 1 : 0;  // a pressed face moves onto its shadow
  DrawBuffer b(size.x);
  for (int y = 0; y < rows; ++y) {
    b.moveChar(0, ' ', shadow, size.x);
    // At width 10, s is 9: a raised face fills columns 0-8 beside the shadow, a pressed one
    // columns 1-9.
    b.moveChar(shift, ' ', face, s);
    if (!down) b.moveChar(s, y == 0 ? kShadowRight : 0xDB, shadow, 1);
    if (y == titleRow && !title.empty()) {
      int l = cstrLen(title);
      // With s = 9 a title of 4 cells starts at column 2; a title too wide for the face can go
      // negative and is held at 0 below.
      int start = (flags & bfLeftJust) ? 1 : (s - l) / 2;
      b.moveCStr(shift + (start < 0 ? 0 : start), title, colors);
    }
    writeLine(0, y, size.x, 1, b);
  }
  if (size.y > 1) {
    b.moveChar(0, ' ', shadow, size.x);
    if (!down) b.moveChar(1, kShadowBottom, shadow, s);
    writeLine(0, size.y - 1, size.x, 1, b);
  }
}

void Button::setState(uint16_t aState, bool enable) {
  View::setState(aState, enable);
  if (aState & (sfSelected | sfActive)) drawView();
  if (aState & sfFocused) makeDefault(enable);
}

void Button::makeDefault(bool enable) {
  // The bfDefault button does not announce itself; it yields and regains the role in broadcast().
  if (flags & bfDefault) return;
  message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  amDefault = enable;
  drawView();
}

void Button::press() {
  // Sent ahead of the command, so histories are recorded before anything acts on it.
  message(owner, evBroadcast, cmRecordHistory, nullptr);
  if (flags & bfBroadcast) {
    message(owner, evBroadcast, command, this);
  } else {
    putEvent(Event::command(command, this));
  }
}

Rect Button::clickRect() const {
  Rect r = getExtent();
  r.b.x -= 1;
  if (size.y > 1) r.b.y -= 1;
  return r;
}

void Button::handleEvent(Event& event) {
  // A press on the shadow is not the button's.
  if (event.what == evMouseDown && !clickRect().contains(makeLocal(event.mouse.where))) {
    clearEvent(event);
    return;
  }
  View::handleEvent(event);
  // The type is read after the base handler ran, so an event it cleared falls through to default.
  switch (event.what) {
    case evMouseDown: mouse(event); break;
    case evKeyDown: key(event); break;
    case evBroadcast: broadcast(event); break;
    default: break;
  }
}

// Tracks the press: the button shows down while the mouse is over it and
// is pressed when released there.
void Button::mouse(Event& event) {
  if (getState(sfDisabled)) return;
  Rect r = clickRect();
  // Tracking overwrites this copy; the caller's event stays intact until it is cleared at the end.
  Event e = event;
  bool inside = true;
  do {
    bool now = r.contains(makeLocal(e.mouse.where));
    if (now != down_) {
      down_ = now;
      drawView();
    }
    inside = now;
  } while (mouseEvent(e, evMouseMove));
  if (down_) {
    down_ = false;
    drawView();
  }
  // Tracking that ends with anything but a release presses nothing.
  if (inside && e.what == evMouseUp) press();
  clearEvent(event);
}

// Alt+hot letter, the plain letter after the focused view passed it on, or
// Space while focused.
void Button::key(Event& event) {
  uint8_t c = hotKey(title);
  // c is tested first because altCode(0) is 0 and would match a key code of 0. For 'O' the code is
  // 0x1800: row start 0x10 plus position 8.
  bool hit = (c && event.keyDown.keyCode == altCode(c)) ||
             (c && owner && owner->phase == Phase::PostProcess && upperCase(event.keyDown.charCode()) == c) ||
             (getState(sfFocused) && event.keyDown.keyCode == kbSpace);
  if (hit && !getState(sfDisabled)) {
    press();
    clearEvent(event);
  }
}

void Button::broadcast(Event& event) {
  switch (event.message.command) {
    case cmDefault:
      if (amDefault && !getState(sfDisabled)) {
        press();
        clearEvent(event);
      }
      break;
    case cmGrabDefault:
    case cmReleaseDefault:
      if (flags & bfDefault) {
        // A grab by another button takes the role away, a release gives it back.
        amDefault = event.message.command == cmReleaseDefault;
        drawView();
      }
      break;
    case cmCommandSetChanged: {
      bool off = !commandEnabled(command);
      if (off != getState(sfDisabled)) setState(sfDisabled, off);
      break;
    }
    default: break;
  }
}

// --- stored form ---

void storeButton(ObjStream& s, const Button& b) {
  storeView(s, b);
  s.writeText(b.title);
  s.putU16(b.command);
  s.putU8(b.flags);
  // Stored apart from flags, since the two differ while another button holds the role.
  s.putBool(b.amDefault);
}

void loadButton(ObjStream& s, Button& b) {
  loadView(s, b);
  b.title = s.readText();
  b.command = s.getU16();
  b.flags = s.getU8();
  b.amDefault = s.getBool();
}

void RegisterButtonKind(StreamRegistry& r) { r.add<View, Button>(kButtonKind, loadButton, storeButton); }

}  // namespace calvora::tui
