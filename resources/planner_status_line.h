// The planner's status line as CALVORA.REZ holds it: one set of keys per
// range of help contexts (the first range that holds the context wins),
// F1 help in every set. Hints are not stored; shell::InstallStatusHints
// gives a loaded line its texts.
//
//   contexts              set
//   1, 5-8, 35, 50-57,    dialogs: F1 Help, Esc Cancel (shown; a click
//   70-80                 cancels); Ctrl+F5 moves
//   40-44                 record windows: F1 Help, Ins Add, Enter Edit
//                         (the list's own key, shown), Del Delete; F10
//                         and the window keys unshown
//   45-46                 the same with Alt+E Edit (their lists move on
//                         with Enter)
//   60                    date picker: F1 Help, Esc Close (as a dialog)
//   81                    help window: no keys, only its hint
//   10-19                 menus: F1 Help
//   anything else         desktop and other windows: F1 Help, F10 Menu,
//                         Alt+X Exit, and the window keys
#pragma once
#include <memory>

#include "tui/status_line.h"

namespace calvora::resources {

std::unique_ptr<tui::StatusLine> PlannerStatusLine();

}  // namespace calvora::resources
