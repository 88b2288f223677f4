#include "interchange/sync_table_changes.h"

#include <algorithm>
#include <memory>

#include "datetime/text_field.h"
#include "records/data_set.h"
#include "records/record_writer.h"
#include "records/table_frame.h"

namespace calvora::interchange {
namespace {

// The Stamp field of every layout but PROJECTS: bytes 4..20, text <= 16.
constexpr size_t kStampOffset = 4;
constexpr size_t kStampMax = 16;

// The big-endian number of a 4-byte sort key (DateSortKey, TimeSortKey).
int32_t OfSortKey(std::string_view key) {
  uint32_t v = 0;
  for (char c : key) v = v << 8 | static_cast<uint8_t>(c);
  return static_cast<int32_t>(v);
}

class OpenTables {
 public:
  explicit OpenTables(std::span<const TableId> ids) {
    for (TableId id : ids) frames_.push_back(std::make_unique<TableFrame>(id));
  }

  StoreStatus status() const {
    for (const auto& f : frames_) {
      if (!f->ok()) return f->status();
    }
    return {};
  }
  TableHandle Of(TableId id) const {
    for (const auto& f : frames_) {
      if (f->id() == id) return f->handle();
    }
    return nullptr;
  }
  std::vector<TableHandle> All() const {
    std::vector<TableHandle> all;
    for (const auto& f : frames_) all.push_back(f->handle());
    return all;
  }
  StoreStatus Close() {
    StoreStatus first;
    for (auto& f : frames_) {
      StoreStatus s = f->Close();
      if (first.ok()) first = s;
    }
    return first;
  }

 private:
  std::vector<std::unique_ptr<TableFrame>> frames_;
};

// True when the record under key 1 `stamp` in `h` is `expected`.
// OUT: status (a failure other than "not found").
bool StoredIs(TableHandle h, TableId id, const std::string& stamp, const std::vector<uint8_t>& expected,
              StoreStatus& status) {
  uint32_t number = 0;
  StoreStatus s = StoreLookupKey(h, kKeyStamp, number, stamp);
  if (!s.ok()) {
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
  ChangeWriter(const OpenTables& tables, const std::set<std::string>& reserved)
      : tables_(tables), all_(tables.All()), reserved_(reserved) {}

  StoreStatus Write(SyncTableChange& c) {
    switch (c.kind) {
      case SyncTableChange::Kind::Add: return Add(c);
      case SyncTableChange::Kind::Rewrite: return Rewrite(c);
      case SyncTableChange::Kind::Remove: return Remove(c);
    }
    return {};
  }

 private:
  StoreStatus Add(SyncTableChange& c) {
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
    PutTextField(&c.now_bytes[kStampOffset], kStampMax, c.stamp);
    uint32_t number = 0;
    StoreStatus s = InsertWithKeys(tables_.Of(c.to), c.to, c.now_bytes, number);
    c.done = s.ok();
    return s;
  }

  StoreStatus FreshStamp(std::string& stamp) {
    if (next_day_ == NoDate) {
      next_day_ = TodayNumber();
      next_time_ = NowSeconds();
    }
    for (size_t tries = 0; tries <= reserved_.size(); ++tries) {
      StoreStatus s = NewRecordStampAt(next_day_, next_time_, all_, stamp);
      if (!s.ok()) return s;
      // The next search starts after this stamp: its day and time follow "CMP".
      if (stamp.size() != 11) return {};
      next_day_ = OfSortKey(std::string_view(stamp).substr(3, 4));
      next_time_ = OfSortKey(std::string_view(stamp).substr(7, 4)) + 1;
      if (next_time_ >= kSecondsPerDay) {
        next_time_ = 0;
        ++next_day_;
      }
      if (reserved_.count(stamp) == 0) return {};
    }
    return StoreStatus(kErrDuplicateKey);
  }

  std::string StampOf(const std::vector<uint8_t>& bytes) const {
    return GetTextField(&bytes[kStampOffset], kStampMax);
  }

  StoreStatus Rewrite(SyncTableChange& c) {
    StoreStatus status;
    if (!StoredIs(tables_.Of(c.from), c.from, StampOf(c.old_bytes), c.old_bytes, status)) return status;
    StoreStatus s;
    if (c.from == c.to) {
      s = RewriteWithKeys(tables_.Of(c.to), c.to, c.old_bytes, c.now_bytes);
    } else {
      uint32_t number = 0;
      s = MoveWithKeys(tables_.Of(c.from), c.from, tables_.Of(c.to), c.to, c.old_bytes, c.now_bytes, number);
    }
    c.done = s.ok();
    return s;
  }

  StoreStatus Remove(SyncTableChange& c) {
    StoreStatus status;
    if (!StoredIs(tables_.Of(c.from), c.from, StampOf(c.old_bytes), c.old_bytes, status)) return status;
    StoreStatus s = RemoveWithKeys(tables_.Of(c.from), c.from, c.old_bytes);
    c.done = s.ok();
    return s;
  }

  const OpenTables& tables_;
  std::vector<TableHandle> all_;
  const std::set<std::string>& reserved_;
  DayNumber next_day_ = NoDate;
  DaySeconds next_time_ = 0;
};

}  // namespace

StoreStatus ApplySyncChanges(std::span<const TableId> tables, std::vector<SyncTableChange>& changes,
                             const std::set<std::string>& reserved) {
  if (changes.empty()) return {};
  OpenTables open(tables);
  StoreStatus s = open.status();
  ChangeWriter writer(open, reserved);
  for (size_t i = 0; s.ok() && i < changes.size(); ++i) s = writer.Write(changes[i]);
  StoreStatus c = open.Close();
  return s.ok() ? c : s;
}

}  // namespace calvora::interchange
