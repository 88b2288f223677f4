// The demo's help file, compiled from demo_help.txt by helpc and built into
// the program (its contexts: tui/demo/demo_help_contexts.h, also made then).
#pragma once
#include <cstddef>
#include <cstdint>

namespace calvora::tui::demo {

extern const uint8_t kDemoHelpBytes[];
extern const size_t kDemoHelpBytesSize;

}  // namespace calvora::tui::demo
