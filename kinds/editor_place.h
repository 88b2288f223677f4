// Where a code-built editor opens: at the origin its window gives, a point
// on the screen, taken into the desktop's coordinates (the dialog runs on
// the desktop, which starts below the menu bar), then moved up or left only
// as far as needed for the whole dialog to lie on the desktop, so its
// buttons are never under the status line.
#pragma once
#include <algorithm>

#include "tui/application.h"
#include "tui/dialog.h"

namespace calvora::kinds {

inline void KeepOnDesktop(tui::Dialog& dialog) {
  tui::Application* app = tui::Application::instance();
  if (app == nullptr || app->desktop == nullptr) return;
  tui::Point room = app->desktop->size;
  tui::Point at = app->desktop->makeLocal(dialog.origin);
  tui::Point o(std::clamp(at.x, 0, std::max(0, room.x - dialog.size.x)),
               std::clamp(at.y, 0, std::max(0, room.y - dialog.size.y)));
  if (o != dialog.origin) dialog.moveTo(o.x, o.y);
}

}  // namespace calvora::kinds
