/*
 * Hands cursor and input calls on to the terminal; when nothing arrives in time, poll returns
 * false and leaves the event untouched.
 */
#include "tui/terminal_screen.h"

namespace calvora::tui {

void TerminalScreen::setCursor(int x, int y, bool visible, bool block) {
  terminal_.setCursor(x, y, visible, block ? CursorShape::Block : CursorShape::Underline);
}

bool TerminalScreen::poll(InputEvent& event, int timeout_ms) {
  auto e = terminal_.poll(timeout_ms);
  if (!e) return false;
  event = *e;
  return true;
}

}  // namespace calvora::tui
