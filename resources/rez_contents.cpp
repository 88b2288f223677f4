/*
 * Collects the views of the planner's resource file as pairs of key and factory, then builds and
 * stores them one after another. PlannerRezEntries joins the lists of the separate modules,
 * PutRezEntries calls each factory and hands the view to the writer, and WriteRez saves the
 * writer's content at a path. No view is built until its entry's make is called, and it is freed
 * again once stored.
 */
#include "resources/rez_contents.h"

#include "kinds/kinds.h"
#include "resources/app_dialogs.h"
#include "resources/planner_menu_bar.h"
#include "resources/planner_status_line.h"
#include "setup/setup_views.h"
#include "shell/commands.h"
#include "shell/report_commands.h"
#include "tui/resource_file.h"

namespace calvora::resources {

namespace {

// The factory must return an owning raw pointer, which is why the callers below release theirs:
// the differing window types then all end up as a unique_ptr to View. Each call of make builds a
// new view.
template <class F>
shell::ResourceEntry Entry(const char* key, F make) {
  return {key, [make] { return std::unique_ptr<tui::View>(make()); }};
}

// The list is taken by value, so its entries can be moved out; their order is kept.
void Append(shell::ResourceEntries& to, shell::ResourceEntries more) {
  for (shell::ResourceEntry& e : more) to.push_back(std::move(e));
}

}  // namespace

shell::ResourceEntries AppResources() {
  return {
      Entry(shell::kMenuBarKey, [] { return PlannerMenuBar().release(); }),
      Entry(shell::kStatusLineKey, [] { return PlannerStatusLine().release(); }),
      Entry(shell::kAboutDialogKey, [] { return AboutDialog().release(); }),
      Entry(shell::kFileOpenDialogKey, [] { return FileOpenDialog().release(); }),
      Entry(shell::kCalculatorKey, [] { return CalculatorWindow().release(); }),
      Entry(shell::kColorSelectDialogKey, [] { return ColorSelectDialog().release(); }),
      Entry(shell::kGoResDialogKey, [] { return GoResDialog().release(); }),
      Entry(shell::kUnloadDialogKey, [] { return UnloadDialog().release(); }),
  };
}

shell::ResourceEntries PlannerRezEntries() {
  shell::ResourceEntries all = AppResources();
  Append(all, kinds::KindResources());
  Append(all, shell::ReportResources());
  Append(all, setup::SetupResources());
  return all;
}

int PutRezEntries(tui::ResourceFile::Writer& writer, std::string* error) {
  for (const shell::ResourceEntry& e : PlannerRezEntries()) {
    std::unique_ptr<tui::View> view = e.make();
    // A factory that returns null counts as stError. The first failure ends the loop, and its key
    // goes into the message.
    int status = view ? writer.put<tui::View>(e.key, view.get()) : tui::stError;
    if (status != tui::stOk) {
      *error = "cannot store \"" + e.key + "\" (status " + std::to_string(status) + ")";
      return status;
    }
  }
  return tui::stOk;
}

int WriteRez(const std::string& path, const tui::StreamRegistry& registry, std::string* error) {
  tui::ResourceFile::Writer writer(registry);
  int status = PutRezEntries(writer, error);
  // Leaving here means nothing is saved at path when an entry could not be stored.
  if (status != tui::stOk) return status;
  // A second number from save, used only to give the message more detail than the status.
  int info = 0;
  status = writer.save(path, &info);
  if (status != tui::stOk) {
    *error =
        "cannot write " + path + " (status " + std::to_string(status) + ", " + std::to_string(info) + ")";
  }
  return status;
}

}  // namespace calvora::resources
