#include "records/record_writer.h"

#include <functional>
#include <string>
#include <vector>

namespace calvora {
namespace {

// Steps that take back what a change did so far, run newest first when a
// later step fails. Their own failures are not reported: the first failure
// is the one the caller gets.
class UndoSteps {
 public:
  void Add(std::function<StoreStatus()> step) { steps_.push_back(std::move(step)); }
  // Runs the steps and leaves `failure` in the status pair. OUT: restored,
  // false when a step failed (the table may then lack keys or hold stale ones).
  StoreStatus Fail(StoreStatus failure, bool& restored) {
    restored = true;
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      if (!(*it)().ok()) restored = false;
    }
    StoreOK = false;
    StoreError = failure.code();
    return failure;
  }

 private:
  std::vector<std::function<StoreStatus()>> steps_;
};

// The modified mark around one writer call: set before its first change,
// cleared when the last has succeeded or a failure was taken back in full.
// Left set (on disk) when the action was cut, so the next open rebuilds the
// index from the records.
class MarkedAction {
 public:
  explicit MarkedAction(TableHandle h) : h_(h) { StoreSetModifiedMark(h); }
  // The action succeeded. A mark that cannot be cleared stays on disk and
  // costs only a rebuild at the next open: the action stands and succeeds.
  StoreStatus Done() {
    StoreClearModifiedMark(h_);
    StoreOK = true;
    StoreError = 0;
    return StoreStatus();
  }
  // The action failed with `failure` (its steps taken back when `restored`).
  StoreStatus Failed(StoreStatus failure, bool restored) {
    if (restored) StoreClearModifiedMark(h_);
    StoreOK = false;
    StoreError = failure.code();
    return failure;
  }

 private:
  TableHandle h_;
};

StoreStatus Refuse(uint16_t code) {
  StoreOK = false;
  StoreError = code;
  return StoreStatus(code);
}

// The record holds at least the table's record length.
bool FitsTable(TableId id, std::span<const uint8_t> record) {
  return record.size() >= TableDefOf(id).record_length;
}

int KeyCount(TableId id) { return TableDefOf(id).key_count; }

// Finds key 1 of `record`. OUT: record_number, stored (the record found).
StoreStatus FindStored(TableHandle h, TableId id, std::span<const uint8_t> record, uint32_t& record_number,
                       std::vector<uint8_t>& stored) {
  StoreStatus s = StoreLookupKey(h, kKeyStamp, record_number, BuildTableKey(id, record, kKeyStamp));
  if (!s.ok()) return s;
  stored.assign(TableDefOf(id).record_length, 0);
  return StoreReadRecord(h, record_number, stored);
}

// Replaces key k of record n from old_key to new_key, noting the undo steps.
StoreStatus ReplaceKey(TableHandle h, int k, uint32_t n, const std::string& old_key,
                       const std::string& new_key, UndoSteps& undo) {
  StoreStatus s = StoreRemoveKey(h, k, n, old_key);
  if (!s.ok()) return s;
  undo.Add([=] { return StoreInsertKey(h, k, n, old_key); });
  s = StoreInsertKey(h, k, n, new_key);
  if (!s.ok()) return s;
  undo.Add([=] { return StoreRemoveKey(h, k, n, new_key); });
  return s;
}

}  // namespace

StoreStatus InsertWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> record,
                           uint32_t& record_number) {
  if (!FitsTable(id, record)) return Refuse(kErrBufferTooSmall);
  MarkedAction action(handle);
  uint32_t n = 0;
  StoreStatus s = StoreInsertRecord(handle, n, record);
  if (!s.ok()) return action.Failed(s, true);
  UndoSteps undo;
  undo.Add([=] { return StoreFreeRecord(handle, n); });
  bool restored = true;
  for (int k = 1; k <= KeyCount(id); ++k) {
    std::string key = BuildTableKey(id, record, k);
    s = StoreInsertKey(handle, k, n, key);
    if (!s.ok()) return action.Failed(undo.Fail(s, restored), restored);
    undo.Add([=] { return StoreRemoveKey(handle, k, n, key); });
  }
  record_number = n;
  return action.Done();
}

StoreStatus InsertManyWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> records, size_t count,
                               size_t& done) {
  done = 0;
  const size_t length = TableDefOf(id).record_length;
  if (records.size() != count * length) return Refuse(kErrBufferTooSmall);
  MarkedAction action(handle);
  std::vector<uint32_t> numbers(count);
  size_t stored = 0;
  const StoreStatus written = StoreInsertRecords(handle, records, numbers, stored);
  // The records that reached their slots get their keys; a record whose
  // keys fail is taken out again, with those after it.
  for (; done < stored; ++done) {
    const std::span<const uint8_t> record = records.subspan(done * length, length);
    for (int k = 1; k <= KeyCount(id); ++k) {
      StoreStatus s = StoreInsertKey(handle, k, numbers[done], BuildTableKey(id, record, k));
      if (s.ok()) continue;
      UndoSteps undo;
      for (size_t later = stored; later-- > done;) {
        undo.Add([handle, n = numbers[later]] { return StoreFreeRecord(handle, n); });
      }
      for (int had = 1; had < k; ++had) {
        undo.Add([=, n = numbers[done], key = BuildTableKey(id, record, had)] {
          return StoreRemoveKey(handle, had, n, key);
        });
      }
      bool restored = true;
      return action.Failed(undo.Fail(s, restored), restored);
    }
  }
  if (!written.ok()) return action.Failed(written, true);
  return action.Done();
}

StoreStatus RewriteWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> old_record,
                            std::span<const uint8_t> new_record) {
  if (!FitsTable(id, old_record) || !FitsTable(id, new_record)) {
    return Refuse(kErrBufferTooSmall);
  }
  uint32_t n = 0;
  std::vector<uint8_t> stored;
  StoreStatus s = FindStored(handle, id, old_record, n, stored);
  if (!s.ok()) return s;
  std::string new_key1 = BuildTableKey(id, new_record, kKeyStamp);
  if (new_key1 != BuildTableKey(id, stored, kKeyStamp)) {
    uint32_t other = 0;
    s = StoreLookupKey(handle, kKeyStamp, other, new_key1);
    if (s.ok()) return Refuse(kErrDuplicateKey);
    if (s.code() != kErrLookupNotFound) return s;
  }
  MarkedAction action(handle);
  s = StoreWriteRecord(handle, n, new_record);
  // A failed rewrite may have reached the slot in part: the mark stays.
  if (!s.ok()) return action.Failed(s, false);
  UndoSteps undo;
  undo.Add([handle, n, stored] { return StoreWriteRecord(handle, n, stored); });
  bool restored = true;
  for (int k = 1; k <= KeyCount(id); ++k) {
    std::string old_key = BuildTableKey(id, stored, k);
    std::string new_key = BuildTableKey(id, new_record, k);
    if (old_key == new_key) continue;
    s = ReplaceKey(handle, k, n, old_key, new_key, undo);
    if (!s.ok()) return action.Failed(undo.Fail(s, restored), restored);
  }
  return action.Done();
}

StoreStatus RemoveWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> record) {
  if (!FitsTable(id, record)) return Refuse(kErrBufferTooSmall);
  uint32_t n = 0;
  std::vector<uint8_t> stored;
  StoreStatus s = FindStored(handle, id, record, n, stored);
  if (!s.ok()) return s;
  MarkedAction action(handle);
  UndoSteps undo;
  bool restored = true;
  for (int k = 1; k <= KeyCount(id); ++k) {
    std::string key = BuildTableKey(id, stored, k);
    s = StoreRemoveKey(handle, k, n, key);
    if (!s.ok()) return action.Failed(undo.Fail(s, restored), restored);
    undo.Add([=] { return StoreInsertKey(handle, k, n, key); });
  }
  s = StoreFreeRecord(handle, n);
  if (!s.ok()) return action.Failed(undo.Fail(s, restored), restored);
  return action.Done();
}

StoreStatus PutWithKeys(TableHandle handle, TableId id, std::span<const uint8_t> record,
                        uint32_t& record_number) {
  if (!FitsTable(id, record)) return Refuse(kErrBufferTooSmall);
  uint32_t n = 0;
  StoreStatus s = StoreLookupKey(handle, kKeyStamp, n, BuildTableKey(id, record, kKeyStamp));
  if (s.code() == kErrLookupNotFound) return InsertWithKeys(handle, id, record, record_number);
  if (!s.ok()) return s;
  s = RewriteWithKeys(handle, id, record, record);
  if (s.ok()) record_number = n;
  return s;
}

StoreStatus MoveWithKeys(TableHandle from, TableId from_id, TableHandle to, TableId to_id,
                         std::span<const uint8_t> old_record, std::span<const uint8_t> new_record,
                         uint32_t& record_number) {
  if (!FitsTable(from_id, old_record) || !FitsTable(to_id, new_record)) {
    return Refuse(kErrBufferTooSmall);
  }
  uint32_t n = 0;
  std::vector<uint8_t> stored;
  StoreStatus s = FindStored(from, from_id, old_record, n, stored);
  if (!s.ok()) return s;
  if (from_id == to_id) {
    // One action in place: a cut leaves the old record or the new one.
    s = RewriteWithKeys(from, from_id, old_record, new_record);
    if (s.ok()) record_number = n;
    return s;
  }
  // The target first, so that no interruption loses the record. A target
  // that holds the stamp already (a move cut before) takes the new record
  // over its copy: the move then completes.
  uint32_t added = 0;
  s = PutWithKeys(to, to_id, new_record, added);
  if (!s.ok()) return s;
  s = RemoveWithKeys(from, from_id, stored);
  if (!s.ok()) {
    RemoveWithKeys(to, to_id, new_record);
    StoreOK = false;
    StoreError = s.code();
    return s;
  }
  record_number = added;
  return s;
}

}  // namespace calvora
