// Help contexts of the planner: the number each view carries in helpCtx, the
// topic of CALVORA.HLP that F1 shows for it, and the status-line set and hint
// chosen for it. The help source (resources/calvora_help.txt) names every
// topic with exactly these numbers; a test checks that each has a topic.
// 2, 4 and 35 are the framework's own views (file viewer, calendar, mouse
// options); 0 is "no context" and 1 the framework's move-and-size mode.
#pragma once
#include <cstdint>

namespace calvora::shell {

// Desk accessories and dialogs of the application.
inline constexpr uint16_t hcFileOpenDialog = 20;
inline constexpr uint16_t hcFileViewer = 2;
inline constexpr uint16_t hcCalculator = 3;
inline constexpr uint16_t hcCalendar = 4;
inline constexpr uint16_t hcColorDialog = 5;
inline constexpr uint16_t hcAboutDialog = 6;
inline constexpr uint16_t hcGoResDialog = 7;
inline constexpr uint16_t hcUnloadDialog = 8;
inline constexpr uint16_t hcDesktop = 9;  // nothing focused: the desktop
inline constexpr uint16_t hcMouseOptions = 35;

// Menus and their commands (a menu item carries the context of what it does).
inline constexpr uint16_t hcRecordsMenu = 10;
inline constexpr uint16_t hcReportsMenu = 11;
inline constexpr uint16_t hcToolsMenu = 12;
inline constexpr uint16_t hcWindowMenu = 13;
inline constexpr uint16_t hcOptionsMenu = 14;
inline constexpr uint16_t hcDosShell = 15;
inline constexpr uint16_t hcSaveDesktop = 16;
inline constexpr uint16_t hcRestoreDesktop = 17;
inline constexpr uint16_t hcQuit = 18;
inline constexpr uint16_t hcSelectDate = 19;

// Record windows.
inline constexpr uint16_t hcToDoWindow = 40;
inline constexpr uint16_t hcExpenseWindow = 41;
inline constexpr uint16_t hcWorkLogWindow = 42;
inline constexpr uint16_t hcApptWindow = 43;
inline constexpr uint16_t hcTimeWindow = 44;
inline constexpr uint16_t hcProjectWindow = 45;
inline constexpr uint16_t hcNameWindow = 46;

// The project browser a pick field opens, and the record editors.
// The four editors built in code have fixed contexts (54 to 57).
inline constexpr uint16_t hcProjectPick = 53;
inline constexpr uint16_t hcToDoEditor = 54;
inline constexpr uint16_t hcApptEditor = 55;
inline constexpr uint16_t hcWorkLogEditor = 56;
inline constexpr uint16_t hcExpenseEditor = 57;
inline constexpr uint16_t hcProjectEditor = 58;
inline constexpr uint16_t hcNameEditor = 59;

// The date picker.
inline constexpr uint16_t hcDatePicker = 60;

// Report dialogs.
inline constexpr uint16_t hcDailyReport = 70;
inline constexpr uint16_t hcWeeklyReport = 71;
inline constexpr uint16_t hcTimeReport = 72;
inline constexpr uint16_t hcExpenseReport = 73;
inline constexpr uint16_t hcWorkReport = 74;
inline constexpr uint16_t hcProjectReport = 75;
inline constexpr uint16_t hcToDoReport = 76;

// Message boxes and the help window itself.
inline constexpr uint16_t hcMessageBox = 80;
inline constexpr uint16_t hcHelpWindow = 81;

// Every context above, for the checks that each has a help topic, its
// status line and its hint: a new context goes into this list too.
inline constexpr uint16_t kPlannerHelpContexts[] = {
    hcFileOpenDialog, hcFileViewer,    hcCalculator,    hcCalendar,      hcColorDialog,   hcAboutDialog,
    hcGoResDialog,    hcUnloadDialog,  hcDesktop,       hcMouseOptions,  hcRecordsMenu,   hcReportsMenu,
    hcToolsMenu,      hcWindowMenu,    hcOptionsMenu,   hcDosShell,      hcSaveDesktop,   hcRestoreDesktop,
    hcQuit,           hcSelectDate,    hcToDoWindow,    hcExpenseWindow, hcWorkLogWindow, hcApptWindow,
    hcTimeWindow,     hcProjectWindow, hcNameWindow,    hcProjectPick,   hcToDoEditor,    hcApptEditor,
    hcWorkLogEditor,  hcExpenseEditor, hcProjectEditor, hcNameEditor,    hcDatePicker,    hcDailyReport,
    hcWeeklyReport,   hcTimeReport,    hcExpenseReport, hcWorkReport,    hcProjectReport, hcToDoReport,
    hcMessageBox,     hcHelpWindow,
};

}  // namespace calvora::shell
