// A view that the resource builder stores in CALVORA.REZ: its key and the
// function that builds it. Each folder that owns a stored view (the record
// kinds, the report dialogs, the application's own dialogs) lists its
// entries, so the layout lives beside the code that uses it and the tests
// build exactly what the resource file holds.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tui/view.h"

namespace calvora::shell {

struct ResourceEntry {
  std::string key;
  std::function<std::unique_ptr<tui::View>()> make;
};

using ResourceEntries = std::vector<ResourceEntry>;

}  // namespace calvora::shell
