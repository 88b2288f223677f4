// The real terminal behind the Screen seam.
#pragma once
#include "platform/terminal/terminal.h"
#include "tui/screen.h"

namespace calvora::tui {

// Forwards Screen calls to a Terminal that it refers to but does not own, keeping no other state,
// so views and tests depend only on the Screen interface.
class TerminalScreen : public Screen {
 public:
  // The terminal must be open and outlive this object.
  explicit TerminalScreen(Terminal& terminal) : terminal_(terminal) {}

  int width() const override { return terminal_.width(); }
  int height() const override { return terminal_.height(); }
  void present(const CellBuffer& cells) override { terminal_.present(cells); }
  void setCursor(int x, int y, bool visible, bool block) override;
  bool poll(InputEvent& event, int timeout_ms) override;
  // Asks the terminal afresh at each call, so a terminal closed later is noticed without a flag
  // here.
  bool closed() const override { return !terminal_.isOpen(); }
  void invalidate() override { terminal_.invalidate(); }
  void bell() override { terminal_.bell(); }
  void suspend() override { terminal_.suspend(); }
  void resume() override { terminal_.resume(); }
  // The interval is kept by the terminal's mouse object, not by this class.
  void setDoubleClickMs(int ms) override { terminal_.mouse().setDoubleClickMs(ms); }

 private:
  Terminal& terminal_;
};

}  // namespace calvora::tui
