#include "records/data_set.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "records/table_ui.h"

namespace calvora {
namespace {

// Sets the status pair to `s` and returns it.
StoreStatus Keep(StoreStatus s) {
  StoreOK = s.ok();
  StoreError = s.code();
  return s;
}

// A rebuild that was cut short leaves the old records in NAME.SAV; a rebuild
// brings them back (together with any records stored since).
bool SaveFileExists(std::string_view name) {
  std::error_code ec;
  return std::filesystem::exists(std::string(name) + ".SAV", ec);
}

bool DataFileExists(std::string_view name) {
  std::error_code ec;
  return std::filesystem::exists(std::string(name) + ".DAT", ec);
}

StoreStatus RebuildAndOpen(TableHandle& handle, const KeyDescriptions& keys, const TableDef& def,
                           uint32_t record_length, const KeyBuilder& build_key, bool journal) {
  if (TableUi* ui = CurrentTableUi()) ui->RebuildWarning(RebuildWarningText(def.name));
  StoreStatus s = StoreRebuildTable(def.name, record_length, def.key_count, keys, build_key);
  if (!s.ok()) return s;
  const uint32_t dropped = StoreLastRebuildNotes().records_dropped;
  if (dropped > 0) {
    if (TableUi* ui = CurrentTableUi()) ui->RecordsDropped(def.name, dropped, std::string(def.name) + ".MSG");
  }
  return StoreOpenTable(handle, def.name, journal);
}

// A table that cannot be opened for changes because its directory or its
// files are read-only (the journal cannot be created or opened for writing)
// is opened for reading only: readers work, every change is refused with
// kErrReadOnly.
bool ReadOnlyPlace(std::string_view name) {
  return ::access(".", W_OK) != 0 || ::access((std::string(name) + ".DAT").c_str(), W_OK) != 0 ||
         (::access((std::string(name) + ".DIA").c_str(), F_OK) == 0 &&
          ::access((std::string(name) + ".DIA").c_str(), W_OK) != 0);
}

}  // namespace

std::string RebuildWarningText(std::string_view name) {
  return "\x03Will Rebuild index file for \r\x03" + std::string(name);
}

namespace {

StoreStatus OpenWith(TableHandle& handle, const KeyDescriptions& keys, TableId id, uint32_t record_length,
                     const KeyBuilder& build_key, bool journal) {
  const TableDef& def = TableDefOf(id);
  if (SaveFileExists(def.name)) {
    return RebuildAndOpen(handle, keys, def, record_length, build_key, journal);
  }
  StoreStatus s = StoreOpenTable(handle, def.name, journal);
  // Two programs may find the table missing at the same moment (two imports
  // into a new directory). The second must not replace what the first has
  // just made and may be writing: it looks again right before creating; a
  // creation refused because the other holds the new table is followed by an
  // open (which waits for it); a table gone again before the open (the other
  // made it anew) is looked for again.
  for (int attempt = 0; attempt < 5 && s.code() == kErrFileNotFound; ++attempt) {
    if (!DataFileExists(def.name)) {
      const StoreStatus made = StoreCreateTable(def.name, record_length, def.key_count, keys);
      if (!made.ok() && !DataFileExists(def.name)) return made;
    }
    s = StoreOpenTable(handle, def.name, journal);
  }
  if (s.code() == kErrFileNotFound) return s;
  if (s.code() == kErrNeedsRebuild) {
    return RebuildAndOpen(handle, keys, def, record_length, build_key, journal);
  }
  if (journal && s.code() == kErrOtherDos && ReadOnlyPlace(def.name)) {
    return StoreOpenTableReadOnly(handle, def.name);
  }
  return s;
}

}  // namespace

StoreStatus OpenTable(TableHandle& handle, const KeyDescriptions& keys, TableId id, uint32_t record_length,
                      const KeyBuilder& build_key) {
  return OpenWith(handle, keys, id, record_length, build_key, true);
}

StoreStatus OpenTable(TableId id, TableHandle& handle) {
  const TableDef& def = TableDefOf(id);
  return OpenTable(handle, KeyDescriptionsOf(id), id, def.record_length, KeyBuilderOf(id));
}

StoreStatus OpenTableForBatch(TableId id, TableHandle& handle) {
  const TableDef& def = TableDefOf(id);
  return OpenWith(handle, KeyDescriptionsOf(id), id, def.record_length, KeyBuilderOf(id), false);
}

bool CheckTableOpen(TableHandle handle) {
  StoreStatus reason = StoreStatus::Current();
  if (!StoreIsOpen(handle)) {
    if (TableUi* ui = CurrentTableUi()) ui->TableNotOpen(kNotOpenText, reason);
    return false;
  }
  return StoreClaimTable(handle).ok();
}

bool CheckTableOpen(TableHandle handle, TableId id) {
  StoreStatus reason = StoreStatus::Current();
  const TableDef& def = TableDefOf(id);
  if (StoreIsOpen(handle) &&
      (StoreRecordLength(handle) != def.record_length || StoreKeyCount(handle) != def.key_count)) {
    if (TableUi* ui = CurrentTableUi()) ui->TableNotOpenIn(def.name, kNotOpenText, StoreStatus(kErrTableShape));
    StoreOK = false;
    StoreError = kErrTableShape;
    return false;
  }
  if (!StoreIsOpen(handle)) {
    if (TableUi* ui = CurrentTableUi()) ui->TableNotOpenIn(TableName(id), kNotOpenText, reason);
    return false;
  }
  return StoreClaimTable(handle).ok();
}

StampMoment StampMomentOf(DayNumber day, DaySeconds time) {
  if (time < 0 || time >= kSecondsPerDay) time = 0;
  return static_cast<StampMoment>(day) * kSecondsPerDay + time;
}

StampMoment StampMomentNow() { return StampMomentOf(TodayNumber(), NowSeconds()); }

std::string StampTextOf(StampMoment moment) {
  StampMoment day = moment / kSecondsPerDay;
  StampMoment time = moment % kSecondsPerDay;
  if (time < 0) {
    time += kSecondsPerDay;
    --day;
  }
  return "CMP" + DateSortKey(static_cast<DayNumber>(day)) + TimeSortKey(static_cast<DaySeconds>(time));
}

namespace {

// Whether the stamp of `moment` is key 1 of a record in any of `tables`.
// OUT: taken. A failed look-up (other than "not there") is returned.
StoreStatus StampTaken(StampMoment moment, std::span<const TableHandle> tables, bool& taken) {
  const std::string text = StampTextOf(moment);
  taken = false;
  for (TableHandle h : tables) {
    uint32_t found = 0;
    StoreStatus s = StoreLookupKey(h, kKeyStamp, found, text);
    if (s.ok()) {
      taken = true;
      return s;
    }
    if (s.code() != kErrLookupNotFound) return s;
  }
  return {};
}

// Doubling steps beyond this many seconds (about 35 000 years) mean every
// stamp is taken: nothing is free.
constexpr int kMaxDoublings = 40;

}  // namespace

StoreStatus NewRecordStampFrom(StampMoment from, std::span<const TableHandle> tables, std::string& stamp,
                               StampMoment& taken_at) {
  bool taken = false;
  StoreStatus s = StampTaken(from, tables, taken);
  if (!s.ok()) return Keep(s);
  // Invariant below: `low` is taken, `high` is free; the answer is the first
  // free moment after a taken one in (low, high], which is the first free one
  // from `from` on when the taken run holds no gap.
  StampMoment low = from;
  StampMoment high = from;
  for (int i = 0; taken; ++i) {
    if (i == kMaxDoublings) return Keep(StoreStatus(kErrDuplicateKey));
    low = high;
    high = from + (StampMoment{1} << i);
    s = StampTaken(high, tables, taken);
    if (!s.ok()) return Keep(s);
  }
  while (high - low > 1 && high != from) {
    StampMoment mid = low + (high - low) / 2;
    s = StampTaken(mid, tables, taken);
    if (!s.ok()) return Keep(s);
    (taken ? low : high) = mid;
  }
  stamp = StampTextOf(high);
  taken_at = high;
  return Keep(StoreStatus());
}

StoreStatus NewRecordStamp(std::string& stamp, std::initializer_list<TableHandle> tables) {
  std::vector<TableHandle> list(tables);
  return NewRecordStampAt(TodayNumber(), NowSeconds(), list, stamp);
}

StoreStatus NewRecordStampAt(DayNumber today, DaySeconds now, std::span<const TableHandle> tables,
                             std::string& stamp) {
  StampMoment taken = 0;
  return NewRecordStampFrom(StampMomentOf(today, now), tables, stamp, taken);
}

std::optional<TableId> StampPartner(TableId id) {
  if (id == TableId::Todo) return TableId::Done;
  if (id == TableId::Done) return TableId::Todo;
  return std::nullopt;
}

StoreStatus NewRecordStampFor(TableId id, TableHandle handle, std::string& stamp) {
  std::optional<TableId> partner = StampPartner(id);
  // A partner that does not exist holds no stamp (and is not made for this).
  std::error_code ec;
  if (!partner || !std::filesystem::exists(std::string(TableDefOf(*partner).name) + ".DAT", ec)) {
    return NewRecordStamp(stamp, {handle});
  }
  TableHandle other = nullptr;
  StoreStatus s = OpenTable(*partner, other);
  if (!s.ok()) return Keep(s);
  s = NewRecordStamp(stamp, {handle, other});
  StoreStatus closed = StoreCloseTable(other);
  return Keep(s.ok() ? closed : s);
}

}  // namespace calvora
