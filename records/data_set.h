// The frame of every use of a table: OpenTable (which creates a missing table
// and rebuilds an index the store reports as stale), CheckTableOpen, the
// store's operations, StoreCloseTable. Also the record stamps of key 1.
//
// Every table is opened for reading and writing with the journal on, in the
// current directory, and closed again at the end of the one user action.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

// The text of the not-open error box.
inline constexpr std::string_view kNotOpenText = "Requested file is not open";

// The warning shown before the index of table `name` is rebuilt.
std::string RebuildWarningText(std::string_view name);

// Opens table `id` with the journal. OUT: handle. 9903 (no data file)
// creates the table and opens it again; 10010 (index missing or stale), and a
// save file left by an interrupted rebuild, show the rebuild warning through
// the installed TableUi, rebuild the table and open it again. A table in a
// read-only directory (or with read-only files) is opened for reading only:
// its readers work and its changes fail with kErrReadOnly. Any other
// failure is returned and left in StoreOK / StoreError.
StoreStatus OpenTable(TableHandle& handle, const KeyDescriptions& keys, TableId id, uint32_t record_length,
                      const KeyBuilder& build_key);
// The same with the table's own key descriptions, record length and builder.
StoreStatus OpenTable(TableId id, TableHandle& handle);

// True when `handle` is an open table (and claims it). Otherwise shows
// kNotOpenText through the installed TableUi, which may end the program;
// when it returns, the result is false and the caller must stop.
bool CheckTableOpen(TableHandle handle);

// A stamp for a new record: "CMP", DateSortKey(today), TimeSortKey(now), 11
// characters. When an open table given already holds that key 1, the next
// free second is taken, so stamps never repeat within those tables (give both
// TODO and DONE for a thing to do). OUT: stamp.
StoreStatus NewRecordStamp(std::string& stamp, std::initializer_list<TableHandle> tables);
// As above from a given date and time (for the clock above and for tests).
StoreStatus NewRecordStampAt(DayNumber today, DaySeconds now, std::span<const TableHandle> tables,
                             std::string& stamp);

// A new record of kind R (a record class with Blank) with a fresh stamp and
// Tag "CMP"; the caller then sets the kind's defaults and stores it with
// InsertWithKeys. OUT: out (unchanged on failure).
template <class R>
StoreStatus NewBlankRecord(std::initializer_list<TableHandle> tables, R& out) {
  std::string stamp;
  StoreStatus s = NewRecordStamp(stamp, tables);
  if (s.ok()) out = R::Blank(stamp);
  return s;
}

}  // namespace calvora
