/*
 * Completes mouse reports from state kept between calls: the held buttons, the latest position and
 * shift state, and the last press. Each report goes through process, which updates that state;
 * tick then builds repeat events from it once next_auto_ has passed, and deadline tells the caller
 * when that is.
 */
#include "platform/terminal/mouse_tracker.h"

namespace calvora {

InputEvent MouseTracker::process(const InputEvent& report, int64_t now_ms) {
  InputEvent e = report;
  x_ = e.x;
  y_ = e.y;
  shift_ = e.shift;
  switch (e.kind) {
    case InputKind::MouseDown: {
      uint8_t button = e.buttons;
      // held_ is tested before this press joins it, so a press made while another button is down
      // is never a double.
      e.double_click = have_last_ && last_button_ == button && held_ == 0 && last_x_ == e.x &&
                       last_y_ == e.y && now_ms - last_time_ <= timings_.double_click_ms;
      // A third press starts a new pair rather than making another double.
      have_last_ = !e.double_click;
      last_button_ = button;
      last_x_ = e.x;
      last_y_ = e.y;
      last_time_ = now_ms;
      held_ |= button;
      e.buttons = held_;
      next_auto_ = now_ms + timings_.repeat_delay_ms;
      break;
    }
    case InputKind::MouseUp: {
      uint8_t released = e.buttons == 0 ? held_ : static_cast<uint8_t>(e.buttons & held_);
      if (e.buttons != 0 && released == 0) released = e.buttons;  // press not seen
      held_ &= static_cast<uint8_t>(~released);
      e.buttons = released;
      break;
    }
    case InputKind::MouseMove:
      // A drag report names the button it drags with; keep the set we know.
      if (e.buttons != 0 && (held_ & e.buttons) == 0) held_ |= e.buttons;
      // A move without buttons also ends auto-repeat, even if no release arrived.
      if (e.buttons == 0) held_ = 0;
      e.buttons = held_;
      break;
    default: break;
  }
  return e;
}

std::optional<InputEvent> MouseTracker::tick(int64_t now_ms) {
  if (held_ == 0 || now_ms < next_auto_) return std::nullopt;
  InputEvent e;
  e.kind = InputKind::MouseAuto;
  e.x = x_;
  e.y = y_;
  e.buttons = held_;
  e.shift = shift_;
  // Counted from now_ms, so a late tick gives one repeat, not a burst.
  next_auto_ = now_ms + timings_.repeat_ms;
  return e;
}

std::optional<int64_t> MouseTracker::deadline() const {
  if (held_ == 0) return std::nullopt;
  return next_auto_;
}

void MouseTracker::reset() {
  held_ = 0;
  have_last_ = false;
}

}  // namespace calvora
