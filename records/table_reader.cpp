/*
 * Walks a table's index with the store's cursor and hands each record's number and bytes to a
 * visitor. A day's read seeks the first key the day can have and steps on until a record fails the
 * day test; a full read resets the cursor and steps to the end. Each read reuses one buffer, so a
 * visitor must copy bytes it wants to keep. Running out of entries counts as success; other store
 * failures go back to the caller.
 */
#include "records/table_reader.h"

#include <string>

#include "datetime/text_field.h"
#include "platform/bytes.h"

namespace calvora {
namespace {

// Date and Tag sit at the same place in every table read by day.
constexpr size_t kDateOffset = 21;
constexpr size_t kTagOffset = 25;
constexpr size_t kTagMax = 8;
// 25 + 8 + 1 = 34: a record at least this long holds both fields that ReadDay tests.
constexpr size_t kDayFieldsEnd = kTagOffset + kTagMax + 1;

StoreStatus Succeed() {
  StoreOK = true;
  StoreError = 0;
  return StoreStatus();
}

StoreStatus Refuse(uint16_t code) {
  StoreOK = false;
  StoreError = code;
  return StoreStatus(code);
}

// An end of entries (10210 from a seek, 10250 from a step) ends a read well.
StoreStatus EndOfEntries(StoreStatus s) {
  if (s.code() == kErrSeekNotFound || s.code() == kErrStepEnd) return Succeed();
  return s;
}

// Reads record n into buf and hands it on. OUT: more (false: stop).
StoreStatus Visit(TableHandle h, uint32_t n, std::vector<uint8_t>& buf, const RecordVisitor& visit,
                  bool& more) {
  StoreStatus s = StoreReadRecord(h, n, buf);
  if (!s.ok()) return s;
  s = StoreReleaseTable(h);
  if (!s.ok()) return s;
  more = visit(n, buf);
  return s;
}

}  // namespace

std::string DaySeekText(TableId id, DayNumber day) {
  const DayKey day_key = TableDefOf(id).day_key;
  if (day_key == DayKey::None) return {};
  std::string text = "CMP" + DateSortKey(day);
  if (day_key == DayKey::DateStartTime) text += TimeSortKey(0);
  return text;
}

StoreStatus ReadDay(TableHandle handle, TableId id, DayNumber day, const RecordVisitor& visit) {
  if (TableDefOf(id).day_key == DayKey::None) return Refuse(kErrBadKeyNumber);
  std::vector<uint8_t> buf(StoreRecordLength(handle));
  if (!StoreOK) return StoreStatus::Current();
  if (buf.size() < kDayFieldsEnd) return Refuse(kErrBufferTooSmall);
  std::string text = DaySeekText(id, day);
  uint32_t n = 0;
  StoreStatus s = StoreSeekKey(handle, kKeyDay, n, text);
  while (s.ok()) {
    s = StoreReadRecord(handle, n, buf);
    if (!s.ok()) return s;
    // The cursor runs on past the day, so the record's own date and tag end the loop, before the
    // visitor sees a foreign record.
    if (get_i32le(&buf[kDateOffset]) != day || GetTextField(&buf[kTagOffset], kTagMax) != "CMP") {
      break;
    }
    s = StoreReleaseTable(handle);
    if (!s.ok()) return s;
    if (!visit(n, buf)) break;
    s = StoreStepCursor(handle, kKeyDay, n, text);
  }
  // After a foreign record or a visitor's stop, s is still the last call's success and passes
  // through unchanged.
  return EndOfEntries(s);
}

StoreStatus ReadTable(TableHandle handle, int key, const RecordVisitor& visit) {
  std::vector<uint8_t> buf(StoreRecordLength(handle));
  if (!StoreOK) return StoreStatus::Current();
  StoreStatus s = StoreResetCursor(handle, key);
  if (!s.ok()) return s;
  uint32_t n = 0;
  std::string text;
  bool more = true;
  while (more) {
    s = StoreStepCursor(handle, key, n, text);
    if (!s.ok()) return EndOfEntries(s);
    s = Visit(handle, n, buf, visit, more);
    if (!s.ok()) return s;
  }
  return Succeed();
}

}  // namespace calvora
