/*
 * Joins the separate kinds into one table and walks it for two jobs: registering their stream
 * types and collecting their resource entries into a single list.
 */
#include "kinds/kinds.h"

#include "kinds/appt_kind.h"
#include "kinds/expense_kind.h"
#include "kinds/name_kind.h"
#include "kinds/project_kind.h"
#include "kinds/time_window.h"
#include "kinds/todo_kind.h"
#include "kinds/worklog_kind.h"

namespace calvora::kinds {

namespace {

// One row a kind: its stream registration and the views CALVORA.REZ keeps
// for it.
struct KindRow {
  void (*register_streams)(tui::StreamRegistry&);
  shell::ResourceEntries (*resources)();
};

// A new kind needs one row here to take part in both walks; row order is also the order of
// registration and of the collected entries.
constexpr KindRow kKinds[] = {
    {RegisterProjectStreams, ProjectResources}, {RegisterNameStreams, NameResources},
    {RegisterToDoStreams, ToDoResources},       {RegisterWorkStreams, WorkResources},
    {RegisterExpenseStreams, ExpenseResources}, {RegisterApptStreams, ApptResources},
    {RegisterTimeStreams, TimeResources},
};

}  // namespace

void RegisterKindStreams(tui::StreamRegistry& registry) {
  for (const KindRow& k : kKinds) k.register_streams(registry);
}

shell::ResourceEntries KindResources() {
  shell::ResourceEntries all;
  for (const KindRow& k : kKinds) {
    // Held in a local so that begin and end belong to the same container, whose entries are then
    // moved out.
    shell::ResourceEntries e = k.resources();
    all.insert(all.end(), std::make_move_iterator(e.begin()), std::make_move_iterator(e.end()));
  }
  return all;
}

}  // namespace calvora::kinds
