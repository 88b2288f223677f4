// The record kinds as the user sees them: projects, names, appointments and
// the day window, things to do, work log, expenses. The application never
// names a kind: it opens their windows by resource key and find broadcast.
#pragma once
#include "shell/resource_entry.h"
#include "tui/stream_registry.h"

namespace calvora::kinds {

// Registers the stream types of every kind (lists, windows, items: 300-332).
void RegisterKindStreams(tui::StreamRegistry& registry = tui::StreamRegistry::global());

// The views of the kinds that CALVORA.REZ holds: the record windows
// ("ToDoDialog", "ExpnDialog", "DalyDialog", "ApptDialog", "TimeDialog",
// "ProjDialog", "NameDialog") and the editor dialogs "ProjEditDialog" and
// "NameEditDialog".
shell::ResourceEntries KindResources();

}  // namespace calvora::kinds
