// The clock gadget: the local time as "hh:mm:ss", right-aligned in the
// view (9 columns on the top line, in the menu bar's colour). update(),
// called from the application's idle step, redraws only when the text
// changed.
// Palette (onto the application's 2): 1 text.
#pragma once
#include <ctime>
#include <functional>
#include <string>

#include "tui/std_gadget.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

class ClockView : public GadgetView {
 public:
  ClockView() = default;
  explicit ClockView(const Rect& bounds);
  const char* kind() const override { return "ClockView"; }

  // Reads the time; redraws when the shown text changes.
  void update();

  // The local time; tests replace it.
  std::function<std::tm()> now = localNow;

  static std::tm localNow();
};

// "hh:mm:ss" of t.
std::string FormatClock(const std::tm& t);

// Stored form: View (the time is read again, not stored).
void RegisterClockKind(StreamRegistry& registry);

}  // namespace calvora::tui
