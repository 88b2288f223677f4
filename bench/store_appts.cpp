/*
 * Drives one table through the store's handle-based calls and turns their global StoreOK and
 * StoreError into return values plus a saved message. Create and Rebuild work on a table by name,
 * while the insert and read methods need the handle that Open fills in. An insertion writes the
 * record first and then its keys, and the reads go the other way, from a key entry to a record
 * number to the record.
 */
#include "bench/store_appts.h"

#include "platform/bytes.h"

namespace calvora::bench {

StoreAppts::~StoreAppts() {
  if (handle_ != nullptr) StoreCloseTable(handle_);
}

// Must run straight after the store call it names, because it reads the globals that call left
// behind.
bool StoreAppts::Check(const char* what) {
  if (StoreOK) return true;
  error_ = std::string(what) + ": StoreError " + std::to_string(StoreError);
  return false;
}

bool StoreAppts::Create(const std::string& name) {
  StoreCreateTable(name, kApptLength, kApptKeys, ApptKeyDescriptions());
  return Check("StoreCreateTable");
}

bool StoreAppts::Open(const std::string& name, bool journal) {
  error_.clear();
  StoreOpenTable(handle_, name, journal);
  return Check("StoreOpenTable");
}

bool StoreAppts::Close() {
  if (handle_ == nullptr) return true;
  StoreCloseTable(handle_);
  handle_ = nullptr;  // closed even when the close reported a failure
  return Check("StoreCloseTable");
}

bool StoreAppts::Insert(const ApptBytes& record) {
  uint32_t no = 0;
  StoreInsertRecord(handle_, no, record);
  if (!Check("StoreInsertRecord")) return false;
  // Every key entry carries the number StoreInsertRecord put in `no`, so the record has to be
  // stored before its keys.
  for (int k = 1; k <= kApptKeys; ++k) {
    StoreInsertKey(handle_, k, no, ApptKey(record, k));
    if (!Check("StoreInsertKey")) return false;
  }
  return true;
}

bool StoreAppts::InsertMarked(const ApptBytes& record) {
  StoreSetModifiedMark(handle_);
  // A failure leaves the mark set, since it is cleared only after all keys are in.
  if (!Check("StoreSetModifiedMark") || !Insert(record)) return false;
  StoreClearModifiedMark(handle_);
  return Check("StoreClearModifiedMark");
}

bool StoreAppts::Lookup(const std::string& stamp, ApptBytes& record) {
  uint32_t no = 0;
  StoreLookupKey(handle_, 1, no, stamp);
  if (!StoreOK) {
    // An absent key bypasses Check, so error_ is not written for it.
    if (StoreError == kErrLookupNotFound) return false;
    return Check("StoreLookupKey");
  }
  StoreReadRecord(handle_, no, record);
  return Check("StoreReadRecord");
}

int64_t StoreAppts::ReadDay(DayNumber day, ApptBytes& last) {
  std::string text = DaySeekText(day);
  uint32_t no = 0;
  StoreSeekKey(handle_, 2, no, text);
  int64_t n = 0;
  while (StoreOK) {
    StoreReadRecord(handle_, no, last);
    if (!Check("StoreReadRecord")) return -1;
    // The tag is a length byte of 3 followed by its characters. The record that ends the loop has
    // already been read into `last`.
    if (get_i32le(&last[kDateOffset]) != day || last[kTagOffset] != 3 || last[kTagOffset + 1] != 'C' ||
        last[kTagOffset + 2] != 'M' || last[kTagOffset + 3] != 'P') {
      return n;
    }
    ++n;
    StoreStepCursor(handle_, 2, no, text);
  }
  // A seek that finds nothing and a step past the end are normal endings, so an empty day gives 0,
  // not -1.
  if (StoreError == kErrSeekNotFound || StoreError == kErrStepEnd) return n;
  return Check("StoreSeekKey/StoreStepCursor") ? n : -1;
}

int64_t StoreAppts::ScanByKey1(ApptBytes& last) {
  StoreResetCursor(handle_, 1);
  if (!Check("StoreResetCursor")) return -1;
  std::string text;
  uint32_t no = 0;
  int64_t n = 0;
  for (;;) {
    StoreStepCursor(handle_, 1, no, text);
    // StoreOK is tested before the read, which reports through the same global.
    if (!StoreOK) break;
    StoreReadRecord(handle_, no, last);
    if (!Check("StoreReadRecord")) return -1;
    ++n;
  }
  if (StoreError == kErrStepEnd) return n;
  return Check("StoreStepCursor") ? n : -1;
}

bool StoreAppts::Rebuild(const std::string& name) {
  error_.clear();
  StoreRebuildTable(name, kApptLength, kApptKeys, ApptKeyDescriptions(), ApptKey);
  return Check("StoreRebuildTable");
}

int64_t StoreAppts::KeyEntries(int key) {
  KeyStats stats;
  StoreKeyInfo(handle_, key, stats);
  return Check("StoreKeyInfo") ? static_cast<int64_t>(stats.entries) : -1;
}

uint32_t StoreAppts::LiveCount() const { return StoreLiveCount(handle_); }

}  // namespace calvora::bench
