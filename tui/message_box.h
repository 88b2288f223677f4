// Message boxes and the input box, run modally on the application's
// desktop. In the text, character 3 at the start of a line centres it and
// character 13 (or '\n') breaks the line.
#pragma once
#include <cstdint>
#include <string>

#include "tui/geometry.h"

namespace calvora::tui {

// Kinds (low bits) and buttons of messageBox's options.
inline constexpr uint16_t mfWarning = 0x0000;
inline constexpr uint16_t mfError = 0x0001;
inline constexpr uint16_t mfInformation = 0x0002;
inline constexpr uint16_t mfConfirmation = 0x0003;
inline constexpr uint16_t mfYesButton = 0x0100;
inline constexpr uint16_t mfNoButton = 0x0200;
inline constexpr uint16_t mfOKButton = 0x0400;
inline constexpr uint16_t mfCancelButton = 0x0800;
inline constexpr uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
inline constexpr uint16_t mfOKCancel = mfOKButton | mfCancelButton;

// The help context every message box runs with (the status line shows its
// keys while the box is up); the application may set its own.
inline uint16_t messageBoxHelpCtx = 0;

// Shows the message in a 40x9 box centred on the desktop; returns the
// command of the button pressed (cmOK, cmCancel, cmYes, cmNo), cmCancel
// for Esc. Without an application it returns cmCancel.
uint16_t messageBox(const std::string& msg, uint16_t options);
uint16_t messageBoxRect(const Rect& r, const std::string& msg, uint16_t options);

// A dialog with a label and an input line of at most `limit` characters.
// On cmOK, `text` holds the entered text. Returns the ending command.
uint16_t inputBox(const std::string& title, const std::string& label, std::string& text, int limit);
uint16_t inputBoxRect(const Rect& r, const std::string& title, const std::string& label, std::string& text,
                      int limit);

}  // namespace calvora::tui
