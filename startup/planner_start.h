// The planner's start after the switches are read: every stream kind
// registered, then the unload request; or the resident checks (no copy in
// this shell, the installation query answered, the hot key bound), the
// record store, CALVORA.REZ, the terminal and the application, which either
// runs once in the foreground (X) or, after "GoResDialog", goes resident:
// the user's shell is hosted until it ends and the planner pops up over it.
//
// Exit codes: 0 for every normal end (an unload request, a resident run
// whose shell ended, and a failure to go resident included); 1 when a copy
// is already resident, the resident checks fail, the image cannot be saved,
// the record store cannot start ("Error N Insufficient memory for Calvora.")
// or there is no terminal to run on (one line naming the reason); 255 when
// CALVORA.REZ is missing or damaged (one line on standard error, before any
// screen) or a resource stream error ends the run.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "tui/stream_registry.h"

namespace calvora {

// Registers every kind the resource file, the desktop file and the printer
// setup's file can hold: the framework's, the shell's, the record kinds',
// the date picker and the printer definition. Safe to call more than once.
void RegisterPlannerStreams(tui::StreamRegistry& registry = tui::StreamRegistry::global());

// Runs the planner with the switches `flags`. Messages before the screen
// go to `out` (the fixed start-up messages) and `err` (why a start failed).
int RunPlanner(uint8_t flags, std::ostream& out, std::ostream& err);

}  // namespace calvora
