/*
 * Builds the planner's menu bar: one helper for each submenu, gathered by PlannerMenuBar into a
 * single menu. An item joins a label, the command it sends, a key code and a help context, with
 * the key's name as text where it has one. Commands and contexts come from the shell, except for
 * the general ones such as quit, zoom and help, which are written with tui::.
 */
#include "resources/planner_menu_bar.h"

#include "platform/terminal/key_codes.h"
#include "shell/commands.h"
#include "shell/help_contexts.h"
#include "tui/commands.h"

namespace calvora::resources {

namespace {

using tui::menuItem;
using tui::menuSeparator;
using tui::subMenu;
using namespace calvora::shell;

// Key code and key text are separate arguments, so change both together. No key code is used twice
// across the six submenus; F5 and F6 are missing here because the Window menu has them.
tui::MenuItem RecordsMenu() {
  return subMenu("~R~ecords",
                 {menuItem("~T~o do", cmToDoWindow, kbF2, hcToDoWindow, "F2"),
                  menuItem("~A~ppointments", cmAppointmentWindows, kbF3, hcApptWindow, "F3"),
                  menuItem("~W~ork log", cmWorkLogWindow, kbF4, hcWorkLogWindow, "F4"),
                  menuItem("~E~xpenses", cmExpenseWindow, kbF7, hcExpenseWindow, "F7"),
                  menuItem("~P~rojects", cmProjectWindow, kbF8, hcProjectWindow, "F8"),
                  menuItem("~N~ames", cmNameWindow, kbF9, hcNameWindow, "F9"), menuSeparator(),
                  menuItem("Working ~d~ate...", cmSelectDate, kbCtrlD, hcSelectDate, "Ctrl+D"),
                  menuSeparator(), menuItem("E~x~it", tui::cmQuit, kbAltX, hcQuit, "Alt+X")},
                 hcRecordsMenu);
}

// The marked letters differ within each submenu, which is why some sit inside a word: "Work
// ~r~eport" because Weekly has W, and "T~o~-do" because Time has T. Items without a shortcut pass
// 0 and no key text.
tui::MenuItem ReportsMenu() {
  return subMenu("Re~p~orts",
                 {menuItem("~D~aily summary...", cmDailyReport, 0, hcDailyReport),
                  menuItem("~W~eekly overview...", cmWeeklyReport, 0, hcWeeklyReport),
                  menuItem("Work ~r~eport...", cmWorkReport, 0, hcWorkReport),
                  menuItem("~T~ime summary...", cmTimeReport, 0, hcTimeReport),
                  menuItem("~E~xpense report...", cmExpenseReport, 0, hcExpenseReport), menuSeparator(),
                  menuItem("~P~roject listing...", cmProjectReport, 0, hcProjectReport),
                  menuItem("T~o~-do listing...", cmToDoReport, 0, hcToDoReport)},
                 hcReportsMenu);
}

tui::MenuItem ToolsMenu() {
  return subMenu("~T~ools",
                 {menuItem("~O~pen file...", cmOpenFile, 0, hcFileOpenDialog),
                  menuItem("~C~alculator", cmCalculator, 0, hcCalculator),
                  menuItem("C~a~lendar", cmCalendar, 0, hcCalendar), menuSeparator(),
                  menuItem("~D~OS shell", cmDosShell, 0, hcDosShell)},
                 hcToolsMenu);
}

// Its commands all come from tui, and its items share the submenu's own help context, so one topic
// has to cover them all.
tui::MenuItem WindowMenu() {
  return subMenu("~W~indow",
                 {menuItem("~T~ile", tui::cmTile, 0, hcWindowMenu),
                  menuItem("C~a~scade", tui::cmCascade, 0, hcWindowMenu), menuSeparator(),
                  menuItem("~S~ize/Move", tui::cmResize, kbCtrlF5, hcWindowMenu, "Ctrl+F5"),
                  menuItem("~Z~oom", tui::cmZoom, kbF5, hcWindowMenu, "F5"),
                  menuItem("~N~ext", tui::cmNext, kbF6, hcWindowMenu, "F6"),
                  menuItem("~P~revious", tui::cmPrev, kbShiftF6, hcWindowMenu, "Shift+F6"),
                  menuItem("~C~lose", tui::cmClose, kbAltF3, hcWindowMenu, "Alt+F3")},
                 hcWindowMenu);
}

tui::MenuItem OptionsMenu() {
  return subMenu("~O~ptions",
                 {menuItem("~C~olors...", cmColors, 0, hcColorDialog),
                  menuItem("~M~ouse...", cmMouseOptions, 0, hcMouseOptions), menuSeparator(),
                  menuItem("~S~ave desktop", cmSaveDesktop, 0, hcSaveDesktop),
                  menuItem("~R~estore desktop", cmRestoreDesktop, 0, hcRestoreDesktop)},
                 hcOptionsMenu);
}

// The submenu and its first item both use hcHelpWindow.
tui::MenuItem HelpMenu() {
  return subMenu("~H~elp",
                 {menuItem("~H~elp on this window", tui::cmHelp, kbF1, hcHelpWindow, "F1"), menuSeparator(),
                  menuItem("~A~bout Calvora...", cmAbout, 0, hcAboutDialog)},
                 hcHelpWindow);
}

}  // namespace

// The caller owns the bar, which takes the top row at 80 columns. The list sets the order of the
// submenus; Reports is marked at P because Records already has R.
std::unique_ptr<tui::MenuBar> PlannerMenuBar() {
  auto menu = std::make_shared<tui::Menu>();
  menu->items = {RecordsMenu(), ReportsMenu(), ToolsMenu(), WindowMenu(), OptionsMenu(), HelpMenu()};
  return std::make_unique<tui::MenuBar>(tui::Rect(0, 0, 80, 1), menu);
}

}  // namespace calvora::resources
