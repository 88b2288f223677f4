#include "config/config_keys.h"

#include <iterator>

namespace calvora {
namespace {

// The table of keys. Defaults are what a user without a file gets.
constexpr ConfigKey kKeys[] = {
    // Reminders of the resident host, the foreground planner and `calvdb remind`.
    {"reminders", "enabled", ConfigKind::YesNo, "yes"},
    {"reminders", "lead", ConfigKind::Minutes, "10", 0, 1440},   // before StartTime
    {"reminders", "snooze", ConfigKind::Minutes, "5", 1, 1440},
    {"reminders", "bell", ConfigKind::YesNo, "yes"},
    {"reminders", "todo-due", ConfigKind::YesNo, "yes"},          // at DayStartTime
    // The vdir collections of `calvdb sync` when no directory option is given.
    {"sync", "calendar", ConfigKind::Directory, ""},
    {"sync", "tasks", ConfigKind::Directory, ""},
    {"sync", "contacts", ConfigKind::Directory, ""},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::span<const ConfigKey> ConfigKeys() { return {std::begin(kKeys), std::end(kKeys)}; }

const ConfigKey* FindConfigKey(std::string_view section, std::string_view name) {
  for (const ConfigKey& key : kKeys) {
    if (SameName(key.section, section) && SameName(key.name, name)) return &key;
  }
  return nullptr;
}

bool IsConfigSection(std::string_view section) {
  for (const ConfigKey& key : kKeys) {
    if (SameName(key.section, section)) return true;
  }
  return false;
}

}  // namespace calvora
