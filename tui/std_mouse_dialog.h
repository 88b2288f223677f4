// The mouse options: the double-click speed and whether the buttons are
// reversed (for the left hand), shared by the whole process, and the dialog
// that edits them.
//
// The dialog's scroll bar changes the double-click speed at once, so the
// "Double click here" area tries it out; Cancel puts the old speed back.
// Its data record is the check boxes' word: bit 0 = reverse the buttons.
#pragma once
#include <cstdint>

#include "tui/dialog.h"
#include "tui/stream_registry.h"
#include "tui/view.h"

namespace calvora::tui {

class ScrollBar;

struct MouseOptions {
  static constexpr int kStepMs = 50;
  static constexpr int kMinMs = 100;
  static constexpr int kMaxMs = 1000;
  int doubleClickMs = 400;
  bool reverseButtons = false;
};

// The process's options; the input layer reads them.
MouseOptions& mouseOptions();
// The button bits as the user means them: left and right swapped when the
// buttons are reversed.
uint8_t applyButtonReversal(uint8_t buttons, const MouseOptions& options = mouseOptions());

// Shows "Double click here"; each double click on it flips its colour.
// Palette (onto a dialog's 6-7): 1 normal, 2 clicked.
class ClickTester : public View {
 public:
  ClickTester() = default;
  explicit ClickTester(const Rect& bounds);
  const char* kind() const override { return "ClickTester"; }
  void draw() override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  bool clicked = false;
};

class MouseDialog : public Dialog {
 public:
  MouseDialog() = default;  // empty, for loading
  explicit MouseDialog(Point at);
  const char* kind() const override { return "MouseDialog"; }

  void handleEvent(Event& event) override;
  bool valid(uint16_t command) override;

  ScrollBar* speedBar = nullptr;  // one of the sub-views
  int oldDoubleClickMs = 0;       // restored on cancel
};

// Stored forms: ClickTester = View. MouseDialog = Dialog; speedBar
// (sub-view reference). A loaded dialog shows the current speed.
void RegisterMouseDialogKinds(StreamRegistry& registry);

}  // namespace calvora::tui
