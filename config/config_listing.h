// Every field of a configuration block as readable text, one "Name  value"
// line each: control texts in the setup program's "/027" form, names with
// bytes outside printable ASCII as "\xNN", times also as hh:mm:ss, the hot
// key also by its key and shift names.
#pragma once
#include <string>

#include "config/config_block.h"

namespace calvora {

std::string ConfigListing(const ConfigBlock& block);

// "Alt+Tab", "Ctrl+Shift+F1", "scan code 99" for codes without a name.
std::string HotKeyName(uint16_t hot_key);

}  // namespace calvora
