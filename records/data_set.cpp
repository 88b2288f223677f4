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

StoreStatus RebuildAndOpen(TableHandle& handle, const KeyDescriptions& keys, const TableDef& def,
                           uint32_t record_length, const KeyBuilder& build_key) {
  if (TableUi* ui = CurrentTableUi()) ui->RebuildWarning(RebuildWarningText(def.name));
  StoreStatus s = StoreRebuildTable(def.name, record_length, def.key_count, keys, build_key);
  if (!s.ok()) return s;
  return StoreOpenTable(handle, def.name, true);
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

StoreStatus OpenTable(TableHandle& handle, const KeyDescriptions& keys, TableId id, uint32_t record_length,
                      const KeyBuilder& build_key) {
  const TableDef& def = TableDefOf(id);
  if (SaveFileExists(def.name)) {
    return RebuildAndOpen(handle, keys, def, record_length, build_key);
  }
  StoreStatus s = StoreOpenTable(handle, def.name, true);
  if (s.code() == kErrFileNotFound) {
    s = StoreCreateTable(def.name, record_length, def.key_count, keys);
    if (!s.ok()) return s;
    return StoreOpenTable(handle, def.name, true);
  }
  if (s.code() == kErrNeedsRebuild) {
    return RebuildAndOpen(handle, keys, def, record_length, build_key);
  }
  if (s.code() == kErrOtherDos && ReadOnlyPlace(def.name)) {
    return StoreOpenTableReadOnly(handle, def.name);
  }
  return s;
}

StoreStatus OpenTable(TableId id, TableHandle& handle) {
  const TableDef& def = TableDefOf(id);
  return OpenTable(handle, KeyDescriptionsOf(id), id, def.record_length, KeyBuilderOf(id));
}

bool CheckTableOpen(TableHandle handle) {
  StoreStatus reason = StoreStatus::Current();
  if (!StoreIsOpen(handle)) {
    if (TableUi* ui = CurrentTableUi()) ui->TableNotOpen(kNotOpenText, reason);
    return false;
  }
  return StoreClaimTable(handle).ok();
}

StoreStatus NewRecordStamp(std::string& stamp, std::initializer_list<TableHandle> tables) {
  std::vector<TableHandle> list(tables);
  return NewRecordStampAt(TodayNumber(), NowSeconds(), list, stamp);
}

StoreStatus NewRecordStampAt(DayNumber today, DaySeconds now, std::span<const TableHandle> tables,
                             std::string& stamp) {
  if (now < 0 || now >= kSecondsPerDay) now = 0;
  // Each taken stamp is one live record, so this many seconds hold a free one.
  uint64_t tries = 1;
  for (TableHandle h : tables) tries += StoreLiveCount(h);
  for (uint64_t i = 0; i < tries; ++i) {
    std::string candidate = "CMP" + DateSortKey(today) + TimeSortKey(now);
    bool taken = false;
    for (TableHandle h : tables) {
      uint32_t found = 0;
      StoreStatus s = StoreLookupKey(h, kKeyStamp, found, candidate);
      if (s.ok()) {
        taken = true;
        break;
      }
      if (s.code() != kErrLookupNotFound) return s;
    }
    if (!taken) {
      stamp = candidate;
      return Keep(StoreStatus());
    }
    if (++now == kSecondsPerDay) {
      now = 0;
      ++today;
    }
  }
  return Keep(StoreStatus(kErrDuplicateKey));
}

}  // namespace calvora
