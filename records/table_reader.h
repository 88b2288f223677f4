// Reading a table: the records of one day through key 2, or every record in
// the order of one key. A visitor sees each record's number and bytes and
// returns false to stop early.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "datetime/datetime.h"
#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

using RecordVisitor = std::function<bool(uint32_t record_number, std::span<const uint8_t> record)>;

// The records of `day` in APPTS and DAILYLOG (in StartTime order, then by
// record number) or EXPENSE (by record number); also TODO and DONE by the
// date entered. Reading stops at the first record of another date or with a
// Tag other than "CMP". kErrBadKeyNumber for PROJECTS and NAMES.
StoreStatus ReadDay(TableHandle handle, TableId id, DayNumber day, const RecordVisitor& visit);

// The text key kKeyDay of `day`'s first record can have in table `id` (Tag,
// DateSortKey(day), and TimeSortKey(0) where the key holds the start time):
// a seek to it finds the day's records. Empty for a table not read by day.
std::string DaySeekText(TableId id, DayNumber day);

// Every record in the order of key `key`.
StoreStatus ReadTable(TableHandle handle, int key, const RecordVisitor& visit);

// The same, collected as typed records (R: a record class of the table).
// OUT: out (records appended).
template <class R>
StoreStatus ReadDay(TableHandle handle, TableId id, DayNumber day, std::vector<R>& out) {
  return ReadDay(handle, id, day, [&out](uint32_t, std::span<const uint8_t> bytes) {
    out.emplace_back();
    return out.back().Assign(bytes);
  });
}
template <class R>
StoreStatus ReadTable(TableHandle handle, int key, std::vector<R>& out) {
  return ReadTable(handle, key, [&out](uint32_t, std::span<const uint8_t> bytes) {
    out.emplace_back();
    return out.back().Assign(bytes);
  });
}

}  // namespace calvora
