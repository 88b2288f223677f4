// Registration of the shell's streamable kinds: RecordList 200,
// SortedRecordList 201, BrowserWindow 202, BrowserList 203, PickList 204,
// the time input line 398 and the date input line 399.
#pragma once
#include "tui/stream_registry.h"

namespace calvora::shell {

inline constexpr uint16_t kRecordListKind = 200;
inline constexpr uint16_t kSortedRecordListKind = 201;
inline constexpr uint16_t kBrowserWindowKind = 202;
inline constexpr uint16_t kBrowserListKind = 203;
inline constexpr uint16_t kPickListKind = 204;
inline constexpr uint16_t kTimeInputLineKind = 398;
inline constexpr uint16_t kDateInputLineKind = 399;

void RegisterShellStreams(tui::StreamRegistry& registry = tui::StreamRegistry::global());

}  // namespace calvora::shell
