// The application's own dialogs and desk accessories as CALVORA.REZ holds
// them. Each carries its help context; the modal ones are centred on the
// desktop when they are run.
//
//   view            ends with                 data record
//   About           cmOK                      none
//   GoRes           cmOK (go resident) or     none
//                   cmCancel (end the planner)
//   Unload          cmOK (unload) or cmCancel none
//   FileOpen        cmFileOpen/cmOK or        the chosen file (80 bytes)
//                   cmCancel
//   Calculator      (a window on the desktop)
//   ColorSelect     cmOK or cmCancel          the palette (1 + 71 bytes)
#pragma once
#include <memory>
#include <vector>

#include "tui/dialog.h"
#include "tui/std_calculator.h"
#include "tui/std_color_dialog.h"
#include "tui/std_file_dialog.h"

namespace calvora::resources {

std::unique_ptr<tui::Dialog> AboutDialog();
std::unique_ptr<tui::Dialog> GoResDialog();
std::unique_ptr<tui::Dialog> UnloadDialog();
std::unique_ptr<tui::FileDialog> FileOpenDialog();
std::unique_ptr<tui::Calculator> CalculatorWindow();
std::unique_ptr<tui::ColorDialog> ColorSelectDialog();

// The groups of the application palette that the colour dialog offers:
// every entry in use (1-71 but the four reserved ones, 15, 23, 31, 63),
// named as the planner's user sees the screen.
std::vector<tui::ColorGroup> PlannerColorGroups();

}  // namespace calvora::resources
