// The calculator: a display and a pad of buttons in a dialog. Digits, '.',
// + - * / % and = (or Enter) work from the keyboard as from the buttons;
// Backspace takes the last digit back, C (or Del) clears, '_' changes the
// sign. A division by zero, or a result too long for the display, shows
// "Error" until C.
// Palette (onto a dialog's 19): 1 display.
#pragma once
#include <string>

#include "tui/dialog.h"
#include "tui/stream_registry.h"
#include "tui/view.h"

namespace calvora::tui {

// Broadcast by the calculator's buttons; infoPtr is the button.
inline constexpr uint16_t cmCalcButton = 80;

class CalcDisplay : public View {
 public:
  enum class Status : uint8_t { First = 0, Valid = 1, Error = 2 };
  static constexpr size_t kMaxDigits = 15;

  CalcDisplay() = default;
  explicit CalcDisplay(const Rect& bounds);
  const char* kind() const override { return "CalcDisplay"; }

  void draw() override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  // One key of the calculator: a digit, '.', an operator, '=', 'C', '_' or
  // '\b' (take a digit back).
  void calcKey(char key);
  void clear();
  // What the display shows.
  std::string shown() const;

  Status status = Status::First;
  std::string number = "0";
  char sign = ' ';
  char operate = '=';
  double operand = 0;

 private:
  void setDisplay(double r);
  double displayed() const;
  void operatorKey(char key);
};

class Calculator : public Dialog {
 public:
  Calculator() = default;  // empty, for loading
  // A calculator with its top-left corner at `at`.
  explicit Calculator(Point at);
  const char* kind() const override { return "Calculator"; }
  CalcDisplay* display = nullptr;  // one of the sub-views
};

// Stored forms: CalcDisplay = View; status u8; number text; sign u8;
// operate u8; operand text (decimal, round-trip exact). Calculator =
// Dialog; display (sub-view reference).
void RegisterCalculatorKinds(StreamRegistry& registry);

}  // namespace calvora::tui
