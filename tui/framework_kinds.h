// The registration of every framework kind: the core views, the
// collections, and the ready-made views (help, clock, free memory, calendar,
// calculator, file viewer, mouse, colour, file and change-directory
// dialogs). Each kind's registration and stored form live beside its class.
#pragma once
#include "tui/stream_registry.h"

namespace calvora::tui {

// Registers every framework kind in registry.
void RegisterFrameworkKinds(StreamRegistry& registry = StreamRegistry::global());

}  // namespace calvora::tui
