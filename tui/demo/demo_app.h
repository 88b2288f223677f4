// The framework's demonstration application and showcase: a menu bar with
// a clock, a status line with the free memory and "F1 Help", a dialog with
// every control (its name line keeps a history), list windows, message
// boxes, and every ready-made view: the file and change-directory dialogs,
// the file viewer, the calculator, the calendar, the colour dialog (editing
// the demo's palette live) and the mouse options. F1 shows the help topic of
// the focused view from the help file built into the program.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "tui/application.h"
#include "tui/demo/demo_help_contexts.h"
#include "tui/list_source.h"

namespace calvora::tui {
class ClockView;
class HeapView;
class HelpFile;
}  // namespace calvora::tui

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
inline constexpr uint16_t cmDemoOpenFile = 108;
inline constexpr uint16_t cmDemoChDir = 109;
inline constexpr uint16_t cmDemoCalculator = 110;
inline constexpr uint16_t cmDemoCalendar = 111;
inline constexpr uint16_t cmDemoColors = 112;
inline constexpr uint16_t cmDemoMouse = 113;
inline constexpr uint16_t cmDemoHelpIndex = 114;

// History id of the dialog's name line.
inline constexpr uint8_t kDemoNameHistory = 1;

// The dialog's data record, in the order of its controls.
struct DemoRecord {
  std::string name;      // input line, 30 characters
  uint16_t options = 0;  // check boxes
  uint16_t size = 0;     // radio buttons
  int fruit = 0;         // list box focus
};

class DemoApp : public Application {
 public:
  DemoApp();
  ~DemoApp() override;
  void initMenuBar() override;
  void initStatusLine() override;
  // Help (F1) is answered here, where every modal loop reads its events,
  // so it works over dialogs and open menus with their own context.
  void getEvent(Event& event) override;
  void handleEvent(Event& event) override;
  void idle() override;

  // Runs the dialog with every control; on OK the record changes and a box
  // reports what was chosen. Returns the ending command.
  uint16_t runDialog();
  void openList();
  // The file dialog; a chosen file opens in a file viewer window.
  void openFile();
  void changeDir();
  void showCalculator();
  void showCalendar();
  // The colour dialog over the demo's palette: each change shows at once;
  // Cancel puts the palette back.
  void editColors();
  void showMouseOptions();
  // The help window at a context, modal; nothing while one is open.
  void showHelp(uint16_t context);
  // The help file built into the program.
  static std::unique_ptr<HelpFile> helpFile();

  DemoRecord record;
  StringList fruits;
  std::string lastInput;
  int listCount = 0;
  ClockView* clock = nullptr;
  HeapView* heap = nullptr;

 private:
  bool helpOpen_ = false;
  std::chrono::steady_clock::time_point heapRead_;
};

}  // namespace calvora::tui::demo
