// The keys of the configuration file (calvora.conf), one table row each.
// A new key is one row in config_keys.cpp; readers ask ConfigFile for it by
// section and name.
#pragma once
#include <span>
#include <string_view>

namespace calvora {

// How a value is written and checked.
enum class ConfigKind : unsigned char {
  YesNo,      // yes/no (also true/false, on/off, 1/0), any case
  Minutes,    // a whole number of minutes from `min` to `max`
  Directory,  // a path; a leading "~/" stands for $HOME; empty = not set
};

struct ConfigKey {
  std::string_view section;        // "reminders", as in "[reminders]"
  std::string_view name;           // "lead"
  ConfigKind kind;
  std::string_view default_value;  // as it would be written in the file
  int min = 0, max = 0;            // Minutes only
};

// Every key, in the order the listing shows them (grouped by section).
std::span<const ConfigKey> ConfigKeys();

// The row of [section] name, or nullptr. Names are matched without regard
// to ASCII case.
const ConfigKey* FindConfigKey(std::string_view section, std::string_view name);

// True when some key belongs to [section].
bool IsConfigSection(std::string_view section);

}  // namespace calvora
