/*
 * Reads one table for a report through a store handle opened in the constructor and closed in the
 * destructor. Seek or Reset places the scan and NextBytes moves it; until one of them is called,
 * NextBytes returns false. The end of a scan and a missing look-up are ordinary results, while
 * other bad statuses go through Fail and end the report as a ReportFailure.
 */
#include "reports/report_table.h"

#include "records/data_set.h"
#include "records/store_error_text.h"
#include "records/table_reader.h"

namespace calvora {

ReportTable::ReportTable(TableId id, ReportTally& tally) : id_(id), tally_(tally) {
  // A failed open still goes through CheckTableOpen, whose TableUi may end
  // the program as the planner does; when it returns, the report ends.
  StoreStatus s = OpenTable(id, handle_);
  // The check can refuse a table although the open returned success; kErrNotOpen then stands in,
  // so the message never gives a success text as its reason.
  if (!CheckTableOpen(handle_)) Fail("open", s.ok() ? StoreStatus(kErrNotOpen) : s);
}

ReportTable::~ReportTable() {
  if (handle_ != nullptr) StoreCloseTable(handle_);
}

void ReportTable::Fail(std::string_view step, StoreStatus status) const {
  throw ReportFailure(std::string("table ") + TableName(id_) + ": " + std::string(step) +
                      " failed: " + StoreErrorText(status.code()));
}

void ReportTable::Seek(int key, std::string_view text) {
  key_ = key;
  entry_text_ = std::string(text);
  StoreStatus s = StoreSeekKey(handle_, key, record_number_, entry_text_);
  // No entry at or after the text makes an empty scan, not a failure.
  if (s.code() == kErrSeekNotFound || s.code() == kErrStepEnd) {
    pending_ = false;
    at_end_ = true;
    return;
  }
  if (!s.ok()) Fail("seek", s);
  // The seek already stands on the wanted entry. Without this mark NextBytes would step first and
  // skip it.
  pending_ = true;
  at_end_ = false;
}

void ReportTable::SeekDay(DayNumber day) { Seek(kKeyDay, DaySeekText(id_, day)); }

void ReportTable::Reset(int key) {
  key_ = key;
  StoreStatus s = StoreResetCursor(handle_, key);
  if (!s.ok()) Fail("reset", s);
  pending_ = false;
  at_end_ = false;
  record_number_ = 0;
  entry_text_.clear();
}

bool ReportTable::NextBytes(std::span<uint8_t> record) {
  if (at_end_) return false;
  if (!pending_) {
    StoreStatus s = StoreStepCursor(handle_, key_, record_number_, entry_text_);
    if (s.code() == kErrStepEnd) {
      at_end_ = true;
      return false;
    }
    if (!s.ok()) Fail("step", s);
  }
  pending_ = false;
  Read(record_number_, record);
  return true;
}

// Keeps its record number in a local, so the pending entry of a scan stays as it was.
bool ReportTable::LookupBytes(int key, std::string_view text, std::span<uint8_t> record) {
  uint32_t found = 0;
  StoreStatus s = StoreLookupKey(handle_, key, found, text);
  if (s.code() == kErrLookupNotFound) return false;
  if (!s.ok()) Fail("look-up", s);
  Read(found, record);
  return true;
}

void ReportTable::Read(uint32_t record_number, std::span<uint8_t> record) {
  StoreStatus s = StoreReadRecord(handle_, record_number, record);
  if (!s.ok()) Fail("read", s);
  // Counted after the read succeeded, for scans and look-ups alike.
  ++tally_.records_read;
  if (tally_.trace != nullptr) tally_.trace->push_back({id_, record_number});
}

}  // namespace calvora
