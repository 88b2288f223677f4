// What CALVORA.REZ holds and how it is written: every entry (the
// application's own views, the record kinds' windows and editors, the
// report dialogs) and the build of the file. Its readers and writers know
// the planner's stream kinds through calvora::RegisterPlannerStreams.
// The same entries serve the builder and the tests, so the file always
// holds exactly what the code builds.
#pragma once
#include <string>

#include "shell/resource_entry.h"
#include "tui/resource_file.h"
#include "tui/stream_registry.h"

namespace calvora::resources {

// "MenuBar", "StatusLine", "AboutDialog", "FileOpenDialog", "Calculator",
// "ColorSelectDialog", "GoResDialog", "UnloadDialog".
shell::ResourceEntries AppResources();

// AppResources, then the record kinds', the report dialogs' and the
// printer setup's entries.
shell::ResourceEntries PlannerRezEntries();

// Builds every entry into writer. Returns 0, or the status of the entry
// that could not be stored with a message in *error.
int PutRezEntries(tui::ResourceFile::Writer& writer, std::string* error);

// Builds every entry and writes the resource file at path (through a
// temporary file renamed over it). Returns 0, or the stream status with
// a message in *error.
int WriteRez(const std::string& path, const tui::StreamRegistry& registry, std::string* error);

}  // namespace calvora::resources
