/*
 * Keeps one plain pointer to the installed resource file and reads views from it by key, checking
 * a dialog's data size before handing it out.
 */
#include "shell/planner_resources.h"

#include <string>

#include "tui/message_box.h"

namespace calvora::shell {

namespace {
tui::ResourceFile* g_resources = nullptr;
}  // namespace

tui::ResourceFile* PlannerResources() { return g_resources; }
void SetPlannerResources(tui::ResourceFile* file) { g_resources = file; }

std::unique_ptr<tui::View> LoadResourceView(std::string_view key) {
  if (g_resources == nullptr) return nullptr;
  return g_resources->get<tui::View>(key);
}

std::unique_ptr<tui::Dialog> LoadResourceDialog(const char* key, size_t data_size) {
  std::unique_ptr<tui::Dialog> dialog = LoadResourceViewAs<tui::Dialog>(key);
  if (dialog != nullptr && dialog->dataSize() == data_size) return dialog;
  // The null test comes first, so a missing resource file also brings up the box. A dialog of the
  // wrong size is freed on return.
  if (g_resources == nullptr || g_resources->ok()) {
    tui::messageBox(std::string("The resource file holds no usable dialog \"") + key + "\".",
                    tui::mfError | tui::mfOKButton);
  }
  return nullptr;
}

}  // namespace calvora::shell
