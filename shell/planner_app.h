// The planner's application: the desktop with the menu bar and status line
// of CALVORA.REZ, the clock, free-memory and date views, and the command
// table (record windows, reports, desk accessories, help, the command
// interpreter, colours, mouse, desktop save and restore).
//
// Construction, in this order: install the resource file (its stream's
// error hook shows "Resource Stream Error <status>:<info>" and ends the
// program with 255); the menu bar ("MenuBar") and status line
// ("StatusLine"); the screen: the terminal's own kind, then B, M, C as
// switched, then V adds the 8x8 font to the mode reached; draw the desktop;
// the clock (top line, rightmost 9 columns), the free-memory view (bottom
// line, 9 columns ending one before the right edge) and the date view (top
// line, 10 columns ending 10 before the right edge); the saved desktop when
// asked; the about dialog when not resident; on a first run the tables
// are created and, after the about dialog, the first-run hint is shown.
//
// get-event: the help key opens CALVORA.HLP at the context of the focused
// view (one help window at a time); a mouse press with any button but the
// left alone becomes no event (both ResourceApp's).
// idle: the framework's, the clock and free-memory views, and tile and
// cascade enabled exactly while the desktop holds a tileable window.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <optional>

#include "shell/reminder_box.h"
#include "shell/resource_app.h"
#include "tui/resource_file.h"
#include "tui/screen.h"
#include "tui/std_clock.h"
#include "tui/std_heap_view.h"

namespace calvora {
class ReminderWatch;
}

namespace calvora::shell {

class DateView;
class NoticeLine;

// What the start switches ask of the application.
struct PlannerStart {
  bool blackWhite = false;      // B
  bool mono = false;            // M
  bool color = false;           // C
  bool manyLines = false;       // V
  bool restoreDesktop = false;  // R
  bool resident = true;         // cleared by X: the about dialog is shown
  bool firstRun = false;        // no tables yet: create them, show the hint
  // The mode the screen starts in before any switch: the terminal's kind
  // (black-and-white with NO_COLOR or a terminal without colours).
  uint16_t terminalMode = tui::smCO80;
};

class PlannerApp : public ResourceApp {
 public:
  // `resources` is the opened CALVORA.REZ (its index already checked);
  // `screen` may be nullptr (then nothing modal can run). Every stream kind
  // must be registered before.
  PlannerApp(std::unique_ptr<tui::ResourceFile> resources, tui::Screen* screen, const PlannerStart& start);
  ~PlannerApp() override;
  const char* kind() const override { return "PlannerApp"; }

  void initMenuBar() override;
  void initStatusLine() override;
  void getEvent(tui::Event& event) override;
  void handleEvent(tui::Event& event) override;
  void idle() override;

  // --- the command table (each also callable on its own) ---
  // Opens the record window kept under `key`, or brings the open one (the
  // one that answers `findCommand`) to the front. Returns it, or nullptr.
  tui::View* openRecordWindow(uint16_t findCommand, const char* key);
  // The appointment pair: the day window ends in front of the list window.
  void openAppointmentWindows();
  void openFileViewer();
  void about();
  void calendar();
  void calculator();
  void mouseOptionsDialog();
  void colors();
  void dosShell();
  void selectDate();
  // The screen's new size; the gadgets then fit it (fitGadgets).
  void changeBounds(const tui::Rect& bounds) override;
  // Shows `text` on the status line row for `ms` milliseconds or until the
  // next key or mouse press.
  void showNotice(const std::string& text, int ms);
  // Takes the notice away now (when there is one).
  void dropNotice();

  // The reminders of this run (nullptr, the default: none). idle() opens the
  // reminder box over the desktop when some fall due (and looks at the
  // tables' time stamps once a second); while a dialog or menu is open,
  // once it is closed.
  void setReminders(ReminderWatch* watch) { reminders_ = watch; }
  // Opens the reminder box for what is due now and carries the choice out
  // (Dismiss, Snooze; Open also shows the first one's day in the
  // appointment windows, or a thing to do in the things-to-do window).
  // nullopt when nothing was due or the screen went away meanwhile.
  std::optional<ReminderChoice> showDueReminders();

  tui::ClockView* clock = nullptr;
  tui::HeapView* heap = nullptr;
  DateView* dateView = nullptr;
  NoticeLine* notice = nullptr;
  // Runs the command interpreter between suspend and resume (tests replace it).
  std::function<void()> runShell;
  // How a fatal error ends the program (tests replace it); std::exit.
  std::function<void(int)> endProgram;

  // The box text of a resource stream error.
  static std::string ResourceErrorText(int status, int info);

 private:
  void applyScreenModes(const PlannerStart& start);
  void insertGadgets();
  // The clock and the date view give way to the menu titles on a narrow
  // screen: each is shown only where it covers none of them.
  void fitGadgets();
  void onResourceError(int status, int info);
  void updateTileCommands();

  void idleReminders();
  void openReminded(const AgendaEntry& entry);

  std::chrono::steady_clock::time_point heapReadAt_;
  ReminderWatch* reminders_ = nullptr;
  std::chrono::steady_clock::time_point remindersReadAt_;
  bool inReminderBox_ = false;
};

}  // namespace calvora::shell
