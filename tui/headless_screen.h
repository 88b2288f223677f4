// A Screen without a terminal, for tests and benchmarks: input is a script
// of InputEvents and callbacks (run when reached, so a test can look at the
// screen in the middle of a modal loop); output is the last presented
// CellBuffer. When the script is used up the screen is closed, which ends
// every modal loop (so a test never hangs).
//
// Mouse events are taken as scripted (double-click flag included) unless
// setTrackMouse(true): then they pass through a MouseTracker, as a real
// terminal's do, at a script clock that only pushWait() moves.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <variant>

#include "platform/terminal/mouse_tracker.h"
#include "tui/screen.h"

namespace calvora::tui {

class HeadlessScreen : public Screen {
 public:
  HeadlessScreen(int width = 80, int height = 25);

  int width() const override { return cells_.width(); }
  int height() const override { return cells_.height(); }
  void present(const CellBuffer& cells) override;
  void setCursor(int x, int y, bool visible, bool block) override;
  bool poll(InputEvent& event, int timeout_ms) override;
  bool closed() const override { return script_.empty() && closeWhenEmpty_; }
  void invalidate() override { ++invalidations_; }
  bool requestRows(int rows) override;
  void setDoubleClickMs(int ms) override { mouse_.setDoubleClickMs(ms); }

  // Script.
  void push(const InputEvent& e) { script_.push_back(e); }
  void pushKey(uint16_t code, uint8_t shift = 0);
  // Each byte typed as its character (scan code 0 except for Enter/Esc/Bs).
  void pushText(const std::string& text);
  void pushMouse(InputKind kind, int x, int y, uint8_t buttons = 1, bool dbl = false);
  // Down then up at one cell.
  void pushClick(int x, int y, bool dbl = false);
  void pushResize(int width, int height);
  void pushCall(std::function<void()> fn) { script_.push_back(std::move(fn)); }
  // Moves the script clock on by ms when reached.
  void pushWait(int ms) {
    pushCall([this, ms] { clockMs_ += ms; });
  }
  void setTrackMouse(bool v) { trackMouse_ = v; }
  const MouseTracker& mouse() const { return mouse_; }
  bool scriptEmpty() const { return script_.empty(); }
  // When false, an empty script only means "no input yet".
  void setCloseWhenEmpty(bool v) { closeWhenEmpty_ = v; }

  // Output.
  const CellBuffer& cells() const { return cells_; }
  std::string row(int y) const;  // the characters of a row
  std::string text(int x, int y, int n) const;
  uint8_t attr(int x, int y) const;
  // First position of `needle` on the screen; false when absent. OUT: x, y.
  bool find(const std::string& needle, int* x = nullptr, int* y = nullptr) const;
  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool cursorBlock() const { return cursorBlock_; }
  int presents() const { return presents_; }
  int invalidations() const { return invalidations_; }
  // Cells that changed in the last present().
  int changedCells() const { return changed_; }

 private:
  using Step = std::variant<InputEvent, std::function<void()>>;
  CellBuffer cells_;
  std::deque<Step> script_;
  bool closeWhenEmpty_ = true;
  bool trackMouse_ = false;
  MouseTracker mouse_;
  int64_t clockMs_ = 0;
  int cursorX_ = 0, cursorY_ = 0;
  bool cursorVisible_ = false, cursorBlock_ = false;
  int presents_ = 0, invalidations_ = 0, changed_ = 0;
};

}  // namespace calvora::tui
