// The framework's demonstration application: a menu bar, a status line, a
// dialog with every control, list windows and message boxes.
#pragma once
#include <string>
#include <vector>

#include "tui/application.h"
#include "tui/list_source.h"

namespace calvora::tui::demo {

// Commands of the demo (program range).
inline constexpr uint16_t cmDemoDialog = 100;
inline constexpr uint16_t cmDemoList = 101;
inline constexpr uint16_t cmDemoError = 102;
inline constexpr uint16_t cmDemoWarning = 103;
inline constexpr uint16_t cmDemoInformation = 104;
inline constexpr uint16_t cmDemoConfirm = 105;
inline constexpr uint16_t cmDemoInput = 106;
inline constexpr uint16_t cmDemoAbout = 107;

// Help contexts, shown as hints on the status line.
inline constexpr uint16_t hcDemoDialog = 10;
inline constexpr uint16_t hcDemoList = 11;
inline constexpr uint16_t hcDemoFileMenu = 20;

// The dialog's data record, in the order of its controls.
struct DemoRecord {
  std::string name;        // input line, 30 characters
  uint16_t options = 0;    // check boxes
  uint16_t size = 0;       // radio buttons
  int fruit = 0;           // list box focus
};

class DemoApp : public Application {
 public:
  DemoApp();
  void initMenuBar() override;
  void initStatusLine() override;
  void handleEvent(Event& event) override;
  void idle() override;

  // Runs the dialog with every control; on OK the record changes and a box
  // reports what was chosen. Returns the ending command.
  uint16_t runDialog();
  void openList();

  DemoRecord record;
  StringList fruits;
  std::string lastInput;
  int listCount = 0;
};

}  // namespace calvora::tui::demo
