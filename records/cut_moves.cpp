/*
 * Finds the stamps two tables share by walking key 1 of the first and looking each one up in the
 * second, then removes those records from the source. All stamps are collected before the first
 * removal, so the cursor never walks an index that is being changed.
 */
#include "records/cut_moves.h"

#include <cstdint>

#include "records/record_writer.h"
#include "records/table_reader.h"

namespace calvora {

TableId PartnerTable(TableId id) {
  if (id == TableId::Todo) return TableId::Done;
  if (id == TableId::Done) return TableId::Todo;
  return id;
}

StoreStatus StampsInBoth(TableHandle a, TableHandle b, std::vector<std::string>& stamps) {
  stamps.clear();
  StoreStatus s = StoreResetCursor(a, kKeyStamp);
  uint32_t n = 0;
  std::string key;  // the cursor's last entry, as the step wants it
  while (s.ok()) {
    s = StoreStepCursor(a, kKeyStamp, n, key);
    if (!s.ok()) break;
    uint32_t other = 0;
    StoreStatus found = StoreLookupKey(b, kKeyStamp, other, key);
    if (found.ok()) {
      stamps.push_back(key);
    } else if (found.code() != kErrLookupNotFound) {
      return found;
    }
  }
  // Reaching the end of the key is the normal way out, so the store's status pair is reset to
  // success along with the result.
  if (s.code() == kErrStepEnd) {
    StoreOK = true;
    StoreError = 0;
    return StoreStatus();
  }
  return s;
}

StoreStatus FinishCutMoves(TableHandle from, TableId from_id, TableHandle to, uint32_t& removed) {
  removed = 0;
  std::vector<std::string> stamps;
  StoreStatus s = StampsInBoth(from, to, stamps);
  if (!s.ok()) return s;
  const uint32_t length = TableDefOf(from_id).record_length;
  for (const std::string& stamp : stamps) {
    uint32_t n = 0;
    s = StoreLookupKey(from, kKeyStamp, n, stamp);
    if (!s.ok()) return s;
    std::vector<uint8_t> record(length, 0);
    s = StoreReadRecord(from, n, record);
    if (!s.ok()) return s;
    s = RemoveWithKeys(from, from_id, record);
    if (!s.ok()) return s;
    // Counted only after the removal succeeds, so on a later failure removed still tells how many
    // records have left.
    ++removed;
  }
  return StoreStatus();
}

}  // namespace calvora
