// The one-line hints the planner's status line shows beside its keys, by
// help context. The status line itself comes from CALVORA.REZ, where hints
// are not stored: the application installs them once after loading it.
#pragma once
#include <cstdint>
#include <string>

#include "tui/status_line.h"

namespace calvora::shell {

// The hint for a window or dialog with help context ctx ("" for none).
std::string StatusHint(uint16_t ctx);
// The hint for a highlighted menu item or title whose context is ctx: what
// choosing it does ("" for none).
std::string MenuHint(uint16_t ctx);

// Makes `line` show MenuHint while a menu is being tracked and StatusHint
// otherwise.
void InstallStatusHints(tui::StatusLine& line);

}  // namespace calvora::shell
