// The planner's menu bar as CALVORA.REZ holds it: every command of the
// application under six menus, each item with a shortcut letter unique in
// its menu, the help context of what it does, and the hot keys below
// (active while no menu is open).
//
//   F2 to do        F3 appointments  F4 work log    F7 expenses
//   F8 projects     F9 names         Ctrl+D working date
//   F5 zoom         Ctrl+F5 size/move F6 next       Shift+F6 previous
//   Alt+F3 close    Alt+X exit       F10 the menu bar  F1 help
#pragma once
#include <memory>

#include "tui/menu_bar.h"

namespace calvora::resources {

std::unique_ptr<tui::MenuBar> PlannerMenuBar();

}  // namespace calvora::resources
