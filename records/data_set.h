// The frame of every use of a table: OpenTable (which creates a missing table
// and rebuilds an index the store reports as stale), CheckTableOpen, the
// store's operations, StoreCloseTable. Also the record stamps of key 1.
//
// Every table is opened for reading and writing with the journal on, in the
// current directory, and closed again at the end of the one user action.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

// The text of the not-open error box.
inline constexpr std::string_view kNotOpenText = "Requested file is not open";
// The reason CheckTableOpen gives for a table that opens but whose data file
// is not of its shape (the header gives another record length or key count).
inline constexpr uint16_t kErrTableShape = 10500;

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
// As OpenTable(id, handle), for a batch of changes (an import): without the
// per-change journal, so the first change puts the data file's modified mark
// on disk (forced) and StoreFlushTable forces everything and clears it. A
// batch cut short leaves the mark, and the next open rebuilds the index from
// the records written. OUT: handle.
StoreStatus OpenTableForBatch(TableId id, TableHandle& handle);

// True when `handle` is an open table (and claims it). Otherwise shows
// kNotOpenText through the installed TableUi, which may end the program;
// when it returns, the result is false and the caller must stop.
bool CheckTableOpen(TableHandle handle);
// The same, naming table `id` to the TableUi (TableNotOpenIn); a table
// whose data file is not of id's shape is not open either (kErrTableShape).
bool CheckTableOpen(TableHandle handle, TableId id);

// The one stamp rule. A stamp is "CMP", DateSortKey(day), TimeSortKey(second
// of the day), 11 characters: a moment of the stamp clock, counted in
// seconds. A new record takes the first moment, from now on, whose stamp is
// free in every table given: the table it goes to and the other table of a
// pair a record moves between (TODO and DONE), so that a later move never
// meets its own stamp. The free moment is found through key 1 of the tables
// (doubling steps past a run of taken stamps, then halving back to its end),
// not one second at a time. Call it with the tables open, right before the
// record is written, so the stamp is taken under the tables' locks.
using StampMoment = int64_t;  // seconds since day 0 (1 January 1600)
StampMoment StampMomentOf(DayNumber day, DaySeconds time);
StampMoment StampMomentNow();
std::string StampTextOf(StampMoment moment);

// A stamp for a new record, from now on, free in `tables`. OUT: stamp.
StoreStatus NewRecordStamp(std::string& stamp, std::initializer_list<TableHandle> tables);
// As above from a given date and time (for the clock above and for tests).
StoreStatus NewRecordStampAt(DayNumber today, DaySeconds now, std::span<const TableHandle> tables,
                             std::string& stamp);
// As above from `from` on. OUT: stamp, taken (its moment, so that a batch of
// new records can go on from the next one).
StoreStatus NewRecordStampFrom(StampMoment from, std::span<const TableHandle> tables, std::string& stamp,
                               StampMoment& taken);

// The table whose stamps a new record of table `id` must also keep clear of
// (DONE for TODO and TODO for DONE), or nothing.
std::optional<TableId> StampPartner(TableId id);
// The stamp of a new record for table `id`, open as `handle`: the partner
// table, when there is one and it exists, is opened for the look-up and
// closed again
// (open it yourself and use NewRecordStamp with both handles when you
// write to both). OUT: stamp.
StoreStatus NewRecordStampFor(TableId id, TableHandle handle, std::string& stamp);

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
// The same for table `id` open as `handle` (its partner kept clear too).
template <class R>
StoreStatus NewBlankRecord(TableId id, TableHandle handle, R& out) {
  std::string stamp;
  StoreStatus s = NewRecordStampFor(id, handle, stamp);
  if (s.ok()) out = R::Blank(stamp);
  return s;
}

}  // namespace calvora
