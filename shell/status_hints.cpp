/*
 * Looks up one-line hints by help context in a fixed table and feeds them to the status line. A
 * context can have two texts, one for when its window or dialog is in use and one for the menu
 * item leading to it. StatusHint and MenuHint each pick one. The callback set by
 * InstallStatusHints chooses between them every time the line asks for a hint, so opening or
 * closing a menu needs no further call here.
 */
#include "shell/status_hints.h"

#include <array>

#include "shell/help_contexts.h"
#include "tui/menu_view.h"

namespace calvora::shell {

namespace {

// "\xFA" is the middle dot of the screen's character set.
#define SEP " \xFA "

// At least one of the two texts should be set, or the row has nothing to show. The texts are
// string literals, so the pointers stay valid throughout.
struct Hint {
  uint16_t ctx;
  // nullptr for commands such as hcQuit that have a hint only on the menu; StatusHint then gives
  // "".
  const char* shown;  // in the window or dialog
  const char* menu;   // on a menu item that opens it; nullptr: as shown
};

// Texts fit beside the widest key set of their context on 80 columns, clear
// of the free-memory gadget in columns 70 to 78.
constexpr std::array kHints = {
    Hint{hcFileOpenDialog, "Tab next field" SEP "Enter open" SEP "Esc cancel",
         "Open a text file and read it in a window"},
    Hint{hcFileViewer, "Arrows, PgUp/PgDn scroll", nullptr},
    Hint{hcCalculator, "Type digits and + - * / =" SEP "C clears", "A pocket calculator"},
    Hint{hcCalendar, "PgUp/PgDn or + - change the month", "A month calendar"},
    Hint{hcColorDialog, "Group, item, then colors" SEP "Enter keeps them", "Change the screen colors"},
    Hint{hcAboutDialog, "Enter or Esc closes", "Version of the planner"},
    Hint{hcGoResDialog, "OK stays in memory" SEP "Cancel ends the planner", nullptr},
    Hint{hcUnloadDialog, "OK removes the planner from memory", nullptr},
    Hint{hcDesktop, "F2 To do" SEP "F3 Appts" SEP "Ctrl+D Date", nullptr},
    Hint{hcMouseOptions, "Double-click speed, reversed buttons", "Mouse speed and buttons"},
    Hint{hcRecordsMenu, "Your records and the working date", nullptr},
    Hint{hcReportsMenu, "Print a report to the printer or a file", nullptr},
    Hint{hcToolsMenu, "Viewer, calculator, calendar, DOS shell", nullptr},
    Hint{hcWindowMenu, "Arrange, move and close windows", nullptr},
    Hint{hcOptionsMenu, "Colors, mouse and the saved desktop", nullptr},
    Hint{hcDosShell, "Type EXIT to come back", "Run DOS commands; EXIT comes back"},
    Hint{hcSaveDesktop, nullptr, "Keep the open windows and colors"},
    Hint{hcRestoreDesktop, nullptr, "Reopen the windows last saved"},
    Hint{hcQuit, nullptr, "Leave the planner"},
    Hint{hcSelectDate, nullptr, "Choose the day the windows show"},
    Hint{hcToDoWindow, "Mark done in the editor", "Your open things to do"},
    Hint{hcExpenseWindow, "Expenses of the day", "Expenses of the working date"},
    Hint{hcWorkLogWindow, "Work logged on the day", "Work logged on the working date"},
    Hint{hcApptWindow, "Appointments by time", "Appointments of the working date"},
    Hint{hcTimeWindow, "Acts on its appointment", "The working date slot by slot"},
    Hint{hcProjectWindow, "Projects by code", "Projects and their codes"},
    Hint{hcNameWindow, "Names by their sort name", "Your address book"},
    Hint{hcToDoEditor, "Tab next field" SEP "Alt+O keeps" SEP "Esc drops", nullptr},
    Hint{hcExpenseEditor, "Tab next field" SEP "Alt+O keeps" SEP "Esc drops", nullptr},
    Hint{hcWorkLogEditor, "Tab next field" SEP "Alt+O keeps" SEP "Esc drops", nullptr},
    Hint{hcApptEditor, "Tab next field" SEP "Alt+O keeps" SEP "Esc drops", nullptr},
    Hint{hcProjectEditor, "Tab next field" SEP "Enter keeps" SEP "Esc drops", nullptr},
    Hint{hcNameEditor, "Tab next field" SEP "Enter keeps" SEP "Esc drops", nullptr},
    Hint{hcProjectPick, "Enter chooses" SEP "Esc cancels" SEP "Alt+A adds", nullptr},
    Hint{hcDatePicker, "Arrows move" SEP "PgUp/PgDn month" SEP "Enter choose", nullptr},
    Hint{hcDailyReport, "Enter prints" SEP "Esc cancels", "Everything of the working date"},
    Hint{hcWeeklyReport, "Enter prints" SEP "Esc cancels", "The week around a date, day by day"},
    Hint{hcTimeReport, "Enter prints" SEP "Esc cancels", "Hours per project and day of a month"},
    Hint{hcExpenseReport, "Enter prints" SEP "Esc cancels", "A month of expenses by project"},
    Hint{hcWorkReport, "Enter prints" SEP "Esc cancels", "Work logged on one day"},
    Hint{hcProjectReport, "Enter prints" SEP "Esc cancels", "Every project, due date and manager"},
    Hint{hcToDoReport, "Enter prints" SEP "Esc cancels", "Every open thing to do"},
    Hint{hcMessageBox, "Enter answers with the default button", nullptr},
    Hint{hcHelpWindow, "Tab next link" SEP "Enter follow" SEP "Esc close", "Help on what you are doing"},
};

#undef SEP

// Returns the first row with this context, so a second row for the same one would never be
// reached. nullptr means the context has no hints.
const Hint* Find(uint16_t ctx) {
  for (const Hint& h : kHints) {
    if (h.ctx == ctx) return &h;
  }
  return nullptr;
}

}  // namespace

std::string StatusHint(uint16_t ctx) {
  // Nothing focused is the bare desktop.
  const Hint* h = Find(ctx == 0 ? hcDesktop : ctx);
  // The check on shown matters because a std::string must not be built from a null pointer.
  // hcSaveDesktop, for instance, has a row but no text here.
  return h && h->shown ? h->shown : "";
}

// Prefers the menu text and falls back to the shown one: hcQuit gives "Leave the planner", while
// hcFileViewer, without a menu text, gives "Arrows, PgUp/PgDn scroll". Context 0 is not turned
// into hcDesktop as it is in StatusHint.
std::string MenuHint(uint16_t ctx) {
  const Hint* h = Find(ctx);
  if (!h) return "";
  if (h->menu) return h->menu;
  return h->shown ? h->shown : "";
}

void InstallStatusHints(tui::StatusLine& line) {
  // The callback captures nothing, so it holds no reference to the line.
  line.hintSource = [](uint16_t ctx) {
    // Read on each call, since it changes as menus open and close. It is null when no menu is
    // being tracked, and is tested before use.
    const tui::MenuView* m = tui::MenuView::tracking;
    // A tracked menu whose showsHelpCtx() is false gets the StatusHint text as well.
    return m && m->showsHelpCtx() ? MenuHint(ctx) : StatusHint(ctx);
  };
  // Redraws at once; otherwise the hint would not appear until something else caused the line to
  // be drawn.
  line.drawView();
}

}  // namespace calvora::shell
