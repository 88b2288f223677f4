// Command codes of the framework (Event::message.command). Codes 0-99 are
// the framework's own; codes 100-255 and 1000 upwards belong to programs.
// Commands 0-255 can be disabled through the command set; higher codes are
// always enabled.
#pragma once
#include <cstdint>

namespace calvora::tui {

// Commands.
inline constexpr uint16_t cmValid = 0;  // plain validity request (View::valid)
inline constexpr uint16_t cmQuit = 1;   // ends the application's event loop
inline constexpr uint16_t cmError = 2;
inline constexpr uint16_t cmMenu = 3;    // opens the menu bar (F10)
inline constexpr uint16_t cmClose = 4;   // closes the current window (Alt+F3)
inline constexpr uint16_t cmZoom = 5;    // zooms/unzooms the current window (F5)
inline constexpr uint16_t cmResize = 6;  // keyboard move/resize (Ctrl+F5)
inline constexpr uint16_t cmNext = 7;    // next window (F6)
inline constexpr uint16_t cmPrev = 8;    // previous window (Shift+F6)
inline constexpr uint16_t cmHelp = 9;    // help (F1)
inline constexpr uint16_t cmOK = 10;
inline constexpr uint16_t cmCancel = 11;
inline constexpr uint16_t cmYes = 12;
inline constexpr uint16_t cmNo = 13;
inline constexpr uint16_t cmDefault = 14;  // presses the default button (Enter)
inline constexpr uint16_t cmCut = 20;
inline constexpr uint16_t cmCopy = 21;
inline constexpr uint16_t cmPaste = 22;
inline constexpr uint16_t cmUndo = 23;
inline constexpr uint16_t cmClear = 24;
inline constexpr uint16_t cmTile = 25;
inline constexpr uint16_t cmCascade = 26;
inline constexpr uint16_t cmRedraw = 27;  // redraws the whole screen (Ctrl+L)

// Broadcasts.
inline constexpr uint16_t cmReceivedFocus = 50;  // infoPtr: the view
inline constexpr uint16_t cmReleasedFocus = 51;  // infoPtr: the view
inline constexpr uint16_t cmCommandSetChanged = 52;
inline constexpr uint16_t cmScrollBarChanged = 53;  // infoPtr: the scroll bar
inline constexpr uint16_t cmScrollBarClicked = 54;  // infoPtr: the scroll bar
inline constexpr uint16_t cmSelectWindowNum = 55;   // infoLong: the window number
inline constexpr uint16_t cmListItemSelected = 56;  // infoPtr: the list viewer
inline constexpr uint16_t cmRecordHistory = 60;
inline constexpr uint16_t cmGrabDefault = 61;     // a button takes the default role
inline constexpr uint16_t cmReleaseDefault = 62;  // ... and gives it back
inline constexpr uint16_t cmScreenChanged = 63;   // screen size or mode changed

}  // namespace calvora::tui
