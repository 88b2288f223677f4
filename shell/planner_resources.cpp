/*
 * Lookups go through one unsynchronised global pointer, so a file must be installed before the
 * first view is loaded, or nullptr results.
 */
#include "shell/planner_resources.h"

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

}  // namespace calvora::shell
