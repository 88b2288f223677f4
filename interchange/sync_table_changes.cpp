/*
 * Writes a list of planned record changes to a set of tables, in list order. ApplySyncChanges
 * opens all the tables first and gives their handles to a ChangeWriter, which adds, rewrites or
 * removes one record at a time and marks it done. A rewrite or removal first compares the stored
 * record with the planned old bytes; an add may have to look for a new Stamp. The first failed
 * status ends the run before Finish is called.
 */
#include "interchange/sync_table_changes.h"

#include <algorithm>

#include "datetime/text_field.h"
#include "interchange/import_tables.h"
#include "platform/exit_chain.h"
#include "records/data_set.h"
#include "records/record_writer.h"

namespace calvora::interchange {
namespace {

// The Stamp field of every layout but PROJECTS: bytes 4..20, text <= 16.
constexpr size_t kStampOffset = 4;
constexpr size_t kStampMax = 16;

// True when the record under key 1 `stamp` in `h` is `expected`.
// OUT: status (a failure other than "not found").
bool StoredIs(TableHandle h, TableId id, const std::string& stamp, const std::vector<uint8_t>& expected,
              StoreStatus& status) {
  uint32_t number = 0;
  StoreStatus s = StoreLookupKey(h, kKeyStamp, number, stamp);
  if (!s.ok()) {
    // Not found leaves `status` ok, as does a record that differs, so Rewrite and Remove then
    // return success with `done` still false.
    if (s.code() != kErrLookupNotFound) status = s;
    return false;
  }
  std::vector<uint8_t> stored(TableDefOf(id).record_length);
  s = StoreReadRecord(h, number, stored);
  if (!s.ok()) {
    status = s;
    return false;
  }
  return stored == expected;
}

class ChangeWriter {
 public:
  ChangeWriter(std::vector<TableHandle> all, std::span<const TableId> ids, const std::set<std::string>& reserved)
      : all_(std::move(all)), ids_(ids), reserved_(reserved) {}

  StoreStatus Write(SyncTableChange& c) {
    ExitDeferral whole;  // a record and its keys are one step
    switch (c.kind) {
      case SyncTableChange::Kind::Add: return Add(c);
      case SyncTableChange::Kind::Rewrite: return Rewrite(c);
      case SyncTableChange::Kind::Remove: return Remove(c);
    }
    return {};
  }

 private:
  // all_ and ids_ run in parallel. An id outside ids_ gives nullptr, so the tables a change names
  // must be among those passed to ApplySyncChanges.
  TableHandle Of(TableId id) const {
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] == id) return all_[i];
    }
    return nullptr;
  }

  StoreStatus Add(SyncTableChange& c) {
    // An empty Stamp counts as not free and goes straight to FreshStamp. A wanted Stamp is looked
    // up in all the tables but not held against reserved_, which limits only fresh ones.
    bool free = !c.stamp.empty();
    for (TableHandle h : all_) {
      uint32_t number = 0;
      if (!free) break;
      StoreStatus s = StoreLookupKey(h, kKeyStamp, number, c.stamp);
      if (s.ok()) free = false;
      if (!s.ok() && s.code() != kErrLookupNotFound) return s;
    }
    if (!free) {
      StoreStatus s = FreshStamp(c.stamp);
      if (!s.ok()) return s;
    }
    // The insert takes the record from now_bytes, so the Stamp chosen has to be in it by now.
    PutTextField(&c.now_bytes[kStampOffset], kStampMax, c.stamp);
    uint32_t number = 0;
    StoreStatus s = InsertWithKeys(Of(c.to), c.to, c.now_bytes, number);
    c.done = s.ok();
    return s;
  }

  StoreStatus FreshStamp(std::string& stamp) {
    // Allows one try more than there are reserved Stamps: with two reserved, up to three are made.
    // Each try starts after the moment last taken.
    for (size_t tries = 0; tries <= reserved_.size(); ++tries) {
      // Stamps go on from the last one taken: the rule's search stays short.
      StampMoment taken = 0;
      StoreStatus s = NewRecordStampFrom(std::max(StampMomentNow(), next_), all_, stamp, taken);
      if (!s.ok()) return s;
      next_ = taken + 1;
      if (reserved_.count(stamp) == 0) return {};
    }
    return StoreStatus(kErrDuplicateKey);
  }

  std::string StampOf(const std::vector<uint8_t>& bytes) const {
    return GetTextField(&bytes[kStampOffset], kStampMax);
  }

  StoreStatus Rewrite(SyncTableChange& c) {
    StoreStatus status;
    if (!StoredIs(Of(c.from), c.from, StampOf(c.old_bytes), c.old_bytes, status)) return status;
    StoreStatus s;
    if (c.from == c.to) {
      s = RewriteWithKeys(Of(c.to), c.to, c.old_bytes, c.now_bytes);
    } else {
      uint32_t number = 0;
      s = MoveWithKeys(Of(c.from), c.from, Of(c.to), c.to, c.old_bytes, c.now_bytes, number);
    }
    c.done = s.ok();
    return s;
  }

  StoreStatus Remove(SyncTableChange& c) {
    StoreStatus status;
    if (!StoredIs(Of(c.from), c.from, StampOf(c.old_bytes), c.old_bytes, status)) return status;
    StoreStatus s = RemoveWithKeys(Of(c.from), c.from, c.old_bytes);
    c.done = s.ok();
    return s;
  }

  std::vector<TableHandle> all_;  // in the order of ids_
  std::span<const TableId> ids_;
  const std::set<std::string>& reserved_;
  StampMoment next_ = 0;
};

}  // namespace

StoreStatus ApplySyncChanges(std::span<const TableId> tables, std::vector<SyncTableChange>& changes,
                             const std::set<std::string>& reserved) {
  if (changes.empty()) return {};
  ImportTables open;
  std::vector<TableHandle> handles;
  for (TableId id : tables) {
    TableHandle h = nullptr;
    // A table that cannot be opened ends the call before any change is written.
    StoreStatus s = open.Get(id, true, h);
    if (!s.ok()) return s;
    handles.push_back(h);
  }
  ChangeWriter writer(std::move(handles), tables, reserved);
  for (SyncTableChange& c : changes) {
    StoreStatus s = writer.Write(c);
    // Dropped unfinished, the tables keep their modified marks: the next
    // open rebuilds their indexes from the records written.
    if (!s.ok()) return s;
  }
  return open.Finish();
}

}  // namespace calvora::interchange
