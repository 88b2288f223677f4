// The registration numbers of the planner's streamable kinds: one table (the
// framework's, below 200, are in tui/stream_kinds.h). Each kind's
// registration sits beside its class. The numbers must not change:
// CALVORA.REZ and CALVORA.DSK store them.
#pragma once
#include <cstdint>

namespace calvora {

// The shell: record lists, the browser window, its list box, the pick field.
inline constexpr uint16_t kRecordListKind = 200;
inline constexpr uint16_t kSortedRecordListKind = 201;
inline constexpr uint16_t kBrowserWindowKind = 202;
inline constexpr uint16_t kBrowserListKind = 203;
inline constexpr uint16_t kPickListKind = 204;
// The record kinds, three each: list, window, item.
inline constexpr uint16_t kToDoListKind = 300;
inline constexpr uint16_t kToDoWindowKind = 301;
inline constexpr uint16_t kToDoItemKind = 302;
inline constexpr uint16_t kProjectListKind = 303;
inline constexpr uint16_t kProjectWindowKind = 304;
inline constexpr uint16_t kProjectItemKind = 305;
inline constexpr uint16_t kWorkListKind = 306;
inline constexpr uint16_t kWorkWindowKind = 307;
inline constexpr uint16_t kWorkItemKind = 308;
inline constexpr uint16_t kExpenseListKind = 309;
inline constexpr uint16_t kExpenseWindowKind = 310;
inline constexpr uint16_t kExpenseItemKind = 311;
inline constexpr uint16_t kApptListKind = 312;
inline constexpr uint16_t kApptWindowKind = 313;
inline constexpr uint16_t kApptItemKind = 314;
// The day's time slots beside the appointments: list, window, slot.
inline constexpr uint16_t kTimeSlotListKind = 315;
inline constexpr uint16_t kTimeWindowKind = 316;
inline constexpr uint16_t kTimeSlotKind = 317;
inline constexpr uint16_t kNameListKind = 330;
inline constexpr uint16_t kNameWindowKind = 331;
inline constexpr uint16_t kNameItemKind = 332;
// The printer definition (its 504-byte record).
inline constexpr uint16_t kPrinterDefinitionKind = 344;
// The validating time and date lines, the "Select Date" dialog.
inline constexpr uint16_t kTimeInputLineKind = 398;
inline constexpr uint16_t kDateInputLineKind = 399;
inline constexpr uint16_t kDatePickerKind = 400;

}  // namespace calvora
