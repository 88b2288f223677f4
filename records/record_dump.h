// Records as lines of text for `calvdb dump`: one field a column, separated
// by tabs, StoreLink left out.
//
// Texts are CP437 and come out as UTF-8; a tab, line end or backslash inside
// a text is written as \t, \n, \r or \\, any other control byte as \xHH, so
// one record is always one line. Dates are "mm/dd/yyyy", times "hh:mm:ss"
// (24-hour), both empty for NoDate / NoTime and the raw number when out of
// range; amounts have 2 decimals; booleans are "yes" / "no". A Stamp of the
// usual form (Tag, DateSortKey, TimeSortKey) shows as "CMP mm/dd/yyyy
// hh:mm:ss", any other as an escaped text.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/datetime.h"
#include "records/table_def.h"

namespace calvora {

// Names of the columns of the table's layout, in record order.
std::vector<std::string> DumpFieldNames(TableId id);
// The columns of a stored record (at least the table's record length).
std::vector<std::string> DumpFields(TableId id, std::span<const uint8_t> record);

// Appends the record number and the columns of a stored record, each after a
// tab, to `line`: the same text as the number and DumpFields joined by tabs,
// made in the caller's one buffer.
void AppendDumpLine(TableId id, uint32_t record_number, std::span<const uint8_t> record, std::string& line);

// The pieces, also used for key texts in fault lines.
std::string DumpText(std::string_view cp437);
void AppendDumpText(std::string& out, std::string_view cp437);
std::string DumpDate(DayNumber d);
std::string DumpTime(DaySeconds t);
std::string DumpStamp(std::string_view stamp);
// Bytes outside printable ASCII as \xHH (for key texts, which hold sort keys).
std::string DumpKeyText(std::string_view key);

// The fields joined by tabs.
std::string JoinFields(const std::vector<std::string>& fields);

}  // namespace calvora
