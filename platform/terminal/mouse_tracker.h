// Mouse reports -> framework mouse events: double clicks and auto-repeat.
//
// States: idle (no button held) -> held (MouseDown seen; MouseAuto every
// repeat_ms after the first delay_ms) -> idle (MouseUp of the last button).
// Pure: the caller passes the time in milliseconds.
//
// Invariants:
//  1. `buttons` of every down/move/auto event is the set held after it.
//  2. A MouseDown is a double click when the same single button went down
//     before within double_click_ms at the same cell, and that press was not
//     itself the second of a double click.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/terminal/input_event.h"

namespace calvora {

struct MouseTimings {
  int double_click_ms = 400;
  int repeat_delay_ms = 400;
  int repeat_ms = 100;
};

class MouseTracker {
 public:
  explicit MouseTracker(MouseTimings timings = {}) : timings_(timings) {}

  // Completes one mouse event from the decoder (MouseDown/Up/Move/Wheel) at
  // `now_ms`: fills in the held buttons and the double-click flag.
  InputEvent process(const InputEvent& report, int64_t now_ms);
  // A MouseAuto event when one is due at `now_ms`.
  std::optional<InputEvent> tick(int64_t now_ms);
  // When the next MouseAuto is due, or nullopt while no button is held.
  std::optional<int64_t> deadline() const;
  uint8_t buttons() const { return held_; }
  // The user's double-click speed; takes effect from the next press (a
  // negative interval counts as 0: only presses in the same millisecond).
  void setDoubleClickMs(int ms) { timings_.double_click_ms = ms < 0 ? 0 : ms; }
  const MouseTimings& timings() const { return timings_; }
  // Forgets held buttons (after the terminal was suspended).
  void reset();

 private:
  MouseTimings timings_;
  uint8_t held_ = 0;
  int x_ = 0, y_ = 0;
  uint8_t shift_ = 0;
  int64_t next_auto_ = 0;
  // The last press that may start a double click.
  bool have_last_ = false;
  uint8_t last_button_ = 0;
  int last_x_ = 0, last_y_ = 0;
  int64_t last_time_ = 0;
};

}  // namespace calvora
