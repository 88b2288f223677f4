/*
 * Starts new work log entries and derives their key texts, from a record or from stored bytes.
 */
#include "records/daily_log_record.h"

#include "records/key_text.h"

namespace calvora {

DailyLogRecord DailyLogRecord::Blank(std::string_view stamp) {
  DailyLogRecord r;
  r.SetStamp(stamp);
  r.SetTag("CMP");
  return r;
}

std::string DailyLogRecord::Key(int key) const {
  switch (key) {
    case 1: return CutKey(Stamp());
    case 2: return CutKey(Tag() + DateSortKey(Date()) + TimeSortKey(StartTime()));
    // The 5th and the 20th of a month give the same date part, so a project's entries for that
    // month share one key.
    case 3: return CutKey(Tag() + DateSortKey(MonthStart(Date())) + Project());
    default: return {};
  }
}

std::string DailyLogRecord::BuildKey(std::span<const uint8_t> record, int key) {
  DailyLogRecord r;
  if (!r.Assign(record)) return {};
  return r.Key(key);
}

}  // namespace calvora
