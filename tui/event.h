// Events: what the terminal delivers (mouse, keys) and what views send one
// another (commands, broadcasts). One value type for all of them; `what` says
// which part is meaningful. A handled event is cleared: `what` becomes
// evNothing and message.infoPtr names the view that cleared it, which is how
// a broadcast tells its sender who answered.
#pragma once
#include <cstdint>

#include "tui/geometry.h"

namespace calvora::tui {

class View;

// Event classes (bits of Event::what and of View::eventMask).
inline constexpr uint16_t evNothing = 0x0000;
inline constexpr uint16_t evMouseDown = 0x0001;
inline constexpr uint16_t evMouseUp = 0x0002;
inline constexpr uint16_t evMouseMove = 0x0004;
inline constexpr uint16_t evMouseAuto = 0x0008;  // repeated while a button is held
inline constexpr uint16_t evKeyDown = 0x0010;
inline constexpr uint16_t evMouseWheel = 0x0020;
inline constexpr uint16_t evCommand = 0x0100;
inline constexpr uint16_t evBroadcast = 0x0200;
// Masks.
inline constexpr uint16_t evMouse = evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel;
inline constexpr uint16_t evKeyboard = evKeyDown;
inline constexpr uint16_t evMessage = 0xFF00;
// Events that go to the focused chain (not by position).
inline constexpr uint16_t focusedEvents = evKeyboard | evCommand;
// Events that go to the view under the mouse.
inline constexpr uint16_t positionalEvents = evMouse;

// Mouse buttons (MouseEvent::buttons).
inline constexpr uint8_t mbLeftButton = 0x01;
inline constexpr uint8_t mbRightButton = 0x02;
inline constexpr uint8_t mbMiddleButton = 0x04;

struct MouseEvent {
  Point where;          // screen coordinates (views use makeLocal)
  uint8_t buttons = 0;  // held (down/move/auto) or released (up)
  uint8_t shift = 0;    // shift-state bits of the terminal layer
  bool doubleClick = false;
  int wheel = 0;  // evMouseWheel: -1 up, +1 down
};

struct KeyEvent {
  uint16_t keyCode = 0;  // scan * 256 + character
  uint8_t shift = 0;     // shift-state bits of the terminal layer
  uint8_t charCode() const { return static_cast<uint8_t>(keyCode & 0xFF); }
  uint8_t scanCode() const { return static_cast<uint8_t>(keyCode >> 8); }
};

struct MessageEvent {
  uint16_t command = 0;
  void* infoPtr = nullptr;  // argument of the sender; the clearing view afterwards
  long infoLong = 0;        // numeric argument (window numbers, indexes)
};

struct Event {
  uint16_t what = evNothing;
  MouseEvent mouse;
  KeyEvent keyDown;
  MessageEvent message;

  static Event command(uint16_t cmd, void* info = nullptr) {
    Event e;
    e.what = evCommand;
    e.message.command = cmd;
    e.message.infoPtr = info;
    return e;
  }
  static Event broadcast(uint16_t cmd, void* info = nullptr) {
    Event e = command(cmd, info);
    e.what = evBroadcast;
    return e;
  }
  static Event key(uint16_t code, uint8_t shift = 0) {
    Event e;
    e.what = evKeyDown;
    e.keyDown.keyCode = code;
    e.keyDown.shift = shift;
    return e;
  }
};

}  // namespace calvora::tui
