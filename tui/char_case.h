// Upper case of a CP437 character, for matching shortcut letters: the
// program's one case table (platform/cp437.h), so a hot key matches as the
// stored keys and comparisons do.
#pragma once
#include <cstdint>

#include "platform/cp437.h"

namespace calvora::tui {

constexpr uint8_t upperCase(uint8_t c) { return cp437UpperCase(c); }

}  // namespace calvora::tui
