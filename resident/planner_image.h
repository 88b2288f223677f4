// The planner's image while it is resident: what the application must find
// again at the next pop-up, once the application object itself is gone.
//
// Layout (numbers little-endian):
//   offset  size  meaning
//   0       4     "CVSW", the kind of image
//   4       4     the working date (day number, -1 none)
//   8       2     mouse double-click time in ms
//   10      1     mouse buttons reversed (0 or 1)
//   11      1     printer codes on (0 or 1)
//   12      2     the application's screen mode
//   14      n     the desktop in the desktop file's form (palette block,
//                 then the windows, front-most first, then 0)
#pragma once
#include <cstdint>
#include <vector>

#include "tui/application.h"

namespace calvora::resident {

inline constexpr size_t kImageHeaderSize = 14;
static_assert(kImageHeaderSize == 4 + 4 + 2 + 1 + 1 + 2);

// The image of `app` and of the settings that live beside it.
std::vector<uint8_t> SavePlannerImage(tui::Application& app);
// Puts an image back into a freshly built `app`. False when the bytes are
// not an image or its desktop could not be read (the settings are then as
// far as they were read).
bool RestorePlannerImage(tui::Application& app, const std::vector<uint8_t>& image);

}  // namespace calvora::resident
