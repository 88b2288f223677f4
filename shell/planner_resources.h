// The planner's resource file (CALVORA.REZ), opened once by the application
// and kept open for the life of the program. Every dialog, record window,
// menu bar and status line is taken from it by key.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

#include "tui/dialog.h"
#include "tui/resource_file.h"
#include "tui/view.h"

namespace calvora::shell {

// The installed resource file; nullptr when none (the caller keeps it alive).
tui::ResourceFile* PlannerResources();
void SetPlannerResources(tui::ResourceFile* file);

// The view stored under `key`, or nullptr when there is no resource file or
// no such key. A damaged object sets the resource stream's status, which the
// application turns into "Resource Stream Error " and exit code 255.
std::unique_ptr<tui::View> LoadResourceView(std::string_view key);

// The same, as a T (nullptr when the stored view is of another kind).
template <class T>
std::unique_ptr<T> LoadResourceViewAs(std::string_view key) {
  std::unique_ptr<tui::View> v = LoadResourceView(key);
  if (T* t = dynamic_cast<T*>(v.get())) {
    v.release();
    return std::unique_ptr<T>(t);
  }
  return nullptr;
}

// The dialog stored under `key` when its data record is `data_size` bytes;
// else nullptr, after the error box "The resource file holds no usable dialog
// "KEY"." (unless a damaged object set the resource stream's status, which
// the application reports itself). A copy of the file with other fields in a
// dialog is refused here, before its data is set.
std::unique_ptr<tui::Dialog> LoadResourceDialog(const char* key, size_t data_size);

}  // namespace calvora::shell
