// Command and broadcast codes of the planner, and the option bits of its
// browser windows. The menu bar and the status line in CALVORA.REZ bind keys
// and menu items to these codes; stored resource and desktop files rely on
// the numbers, so they never change.
#pragma once
#include <cstdint>

namespace calvora::shell {

// Commands of the application (evCommand).
inline constexpr uint16_t cmToDoWindow = 200;
inline constexpr uint16_t cmExpenseWindow = 201;
inline constexpr uint16_t cmWorkLogWindow = 202;
inline constexpr uint16_t cmAppointmentWindows = 203;
inline constexpr uint16_t cmProjectWindow = 204;
inline constexpr uint16_t cmDailyReport = 208;
inline constexpr uint16_t cmExpenseReport = 209;
inline constexpr uint16_t cmToDoReport = 210;
inline constexpr uint16_t cmProjectReport = 211;
inline constexpr uint16_t cmWorkReport = 212;
inline constexpr uint16_t cmSelectDate = 214;
inline constexpr uint16_t cmTimeReport = 215;
inline constexpr uint16_t cmWeeklyReport = 216;
inline constexpr uint16_t cmNameWindow = 218;
inline constexpr uint16_t cmOpenFile = 1000;
inline constexpr uint16_t cmAbout = 1002;
inline constexpr uint16_t cmCalendar = 1004;
inline constexpr uint16_t cmCalculator = 1006;
inline constexpr uint16_t cmMouseOptions = 1007;
inline constexpr uint16_t cmColors = 1008;
inline constexpr uint16_t cmDosShell = 1009;
inline constexpr uint16_t cmSaveDesktop = 1010;
inline constexpr uint16_t cmRestoreDesktop = 1011;

// Broadcasts (evBroadcast). A window answers its find broadcast by clearing
// the event, which hands the sender a reference to the window.
inline constexpr uint16_t cmReloadRecords = 213;
inline constexpr uint16_t cmFindToDoWindow = 3060;
inline constexpr uint16_t cmFindProjectWindow = 3061;
inline constexpr uint16_t cmFindExpenseWindow = 3062;
inline constexpr uint16_t cmFindAppointmentWindow = 3063;
inline constexpr uint16_t cmFindWorkLogWindow = 3064;
inline constexpr uint16_t cmFindTimeWindow = 3067;
inline constexpr uint16_t cmFindNameWindow = 3069;

// Commands of a browser window's buttons and of its list box.
inline constexpr uint16_t cmBrowseAdd = 8193;
inline constexpr uint16_t cmBrowseEdit = 8194;
inline constexpr uint16_t cmBrowseDelete = 8195;
inline constexpr uint16_t cmItemChosen = 8196;

// Browser window options.
inline constexpr uint8_t boAdd = 0x01;
inline constexpr uint8_t boDelete = 0x02;
inline constexpr uint8_t boEdit = 0x04;
inline constexpr uint8_t boHeading = 0x08;  // used while building; never stored
inline constexpr uint8_t boConfirmDelete = 0x10;
inline constexpr uint8_t boChooseMovesOn = 0x20;

// Keys of the views kept in CALVORA.REZ.
inline constexpr const char* kMenuBarKey = "MenuBar";
inline constexpr const char* kStatusLineKey = "StatusLine";
inline constexpr const char* kAboutDialogKey = "AboutDialog";
inline constexpr const char* kFileOpenDialogKey = "FileOpenDialog";
inline constexpr const char* kCalculatorKey = "Calculator";
inline constexpr const char* kColorSelectDialogKey = "ColorSelectDialog";
inline constexpr const char* kGoResDialogKey = "GoResDialog";
inline constexpr const char* kUnloadDialogKey = "UnloadDialog";
inline constexpr const char* kToDoWindowKey = "ToDoDialog";
inline constexpr const char* kExpenseWindowKey = "ExpnDialog";
inline constexpr const char* kWorkLogWindowKey = "DalyDialog";
inline constexpr const char* kApptWindowKey = "ApptDialog";
inline constexpr const char* kTimeWindowKey = "TimeDialog";
inline constexpr const char* kProjectWindowKey = "ProjDialog";
inline constexpr const char* kNameWindowKey = "NameDialog";
inline constexpr const char* kProjectEditDialogKey = "ProjEditDialog";
inline constexpr const char* kNameEditDialogKey = "NameEditDialog";

}  // namespace calvora::shell
