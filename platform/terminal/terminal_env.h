// What the environment says about the terminal: colours, character set and
// the Esc delay. Pure functions of the variables' values, for testing.
#pragma once
#include <optional>
#include <string>

#include "platform/terminal/screen_mode.h"

namespace calvora {

struct TerminalEnv {
  std::optional<std::string> term, colorterm, no_color, lc_all, lc_ctype, lang, escdelay;
  static TerminalEnv fromProcess();
};

// Colour when the terminal has colours and NO_COLOR is unset or empty, else
// black-and-white.
ScreenMode detectScreenMode(const TerminalEnv& env);
// True when the effective LC_CTYPE names UTF-8.
bool detectUtf8(const TerminalEnv& env);
// $ESCDELAY in ms (0-10000), else 25.
int detectEscDelay(const TerminalEnv& env);
// Why a full-screen interface cannot run here, or empty when it can: no
// TERM, TERM=dumb (a terminal without cursor addressing), or standard
// output that is not a terminal (redirected to a file or a pipe).
std::string unfitTerminalReason(const TerminalEnv& env, bool stdout_is_terminal);
// How the terminal takes cursor shapes.
CursorStyle detectCursorStyle(const TerminalEnv& env);

}  // namespace calvora
