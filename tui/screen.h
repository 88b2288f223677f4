// The seam between the framework and the display: the application draws
// into a CellBuffer and hands it to present(); input comes from poll().
// TerminalScreen puts the real terminal behind it, HeadlessScreen a script.
#pragma once
#include <cstddef>  // before cell_buffer.h, which uses size_t
#include "platform/terminal/cell_buffer.h"
#include "platform/terminal/input_event.h"

namespace calvora::tui {

class Screen {
 public:
  virtual ~Screen() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Shows the buffer; only cells that differ from the last call need output.
  virtual void present(const CellBuffer& cells) = 0;
  // Cursor in screen cells; hidden when !visible. block: overwrite shape.
  virtual void setCursor(int x, int y, bool visible, bool block) = 0;
  // Waits up to timeout_ms (0: no wait) for input. OUT: event.
  virtual bool poll(InputEvent& event, int timeout_ms) = 0;
  // True once no more input can come (script used up, terminal hung up).
  virtual bool closed() const = 0;
  // The next present() rewrites every cell (Ctrl+L, after a shell).
  virtual void invalidate() = 0;
  // Gives the terminal back (a shell) and takes it again.
  // Rings the bell (a reminder); nothing on a screen without one.
  virtual void bell() {}
  virtual void suspend() {}
  virtual void resume() {}
  // Asks for a number of rows (the 43/50-line mode); false when impossible.
  virtual bool requestRows(int /*rows*/) { return false; }
  // The longest gap between two presses that still makes a double click;
  // the screen's input layer decides double clicks.
  virtual void setDoubleClickMs(int /*ms*/) {}
};

}  // namespace calvora::tui
