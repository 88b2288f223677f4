// Registration of the shell's streamable kinds: RecordList 200,
// SortedRecordList 201, BrowserWindow 202, BrowserList 203, PickList 204,
// the time input line 398 and the date input line 399.
#pragma once
#include "shell/stream_numbers.h"
#include "tui/stream_registry.h"

namespace calvora::shell {

void RegisterShellStreams(tui::StreamRegistry& registry = tui::StreamRegistry::global());

}  // namespace calvora::shell
