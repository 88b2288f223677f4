// A work log entry: a record of the DAILYLOG table.
//
// | offset | size | field     | type                 |
// |--------|------|-----------|----------------------|
// | 0      | 4    | StoreLink | record store's, 0    |
// | 4      | 17   | Stamp     | text <= 16 (key 1)   |
// | 21     | 4    | Date      | DayNumber            |
// | 25     | 9    | Tag       | text <= 8, "CMP"     |
// | 34     | 4    | StartTime | DaySeconds           |
// | 38     | 4    | EndTime   | DaySeconds           |
// | 42     | 31   | Project   | text <= 30           |
// | 73     | 81   | Task      | text <= 80           |
// | 154    | 1    | Billable  | boolean              |
//
// Keys: 1 Stamp; 2 Tag + DateSortKey(Date) + TimeSortKey(StartTime);
// 3 Tag + DateSortKey(first day of Date's month) + Project. Each cut to 30.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "records/field_column.h"
#include "records/record_bytes.h"

namespace calvora {

class DailyLogRecord : public DatedRecord<155> {
 public:
  static constexpr size_t kStartTimeOffset = 34;
  static constexpr size_t kEndTimeOffset = 38;
  static constexpr size_t kProjectOffset = 42, kProjectMax = 30;
  static constexpr size_t kTaskOffset = 73, kTaskMax = 80;
  static constexpr size_t kBillableOffset = 154;
  static_assert(kBillableOffset + 1 == kLength);
  // The fields as `calvdb dump` shows them.
  static constexpr FieldColumn kColumns[] = {{"Stamp", FieldKind::Stamp, kStampOffset, kStampMax},
                                             {"Date", FieldKind::Date, kDateOffset},
                                             {"Tag", FieldKind::Text, kTagOffset, kTagMax},
                                             {"StartTime", FieldKind::Time, kStartTimeOffset},
                                             {"EndTime", FieldKind::Time, kEndTimeOffset},
                                             {"Project", FieldKind::Text, kProjectOffset, kProjectMax},
                                             {"Task", FieldKind::Text, kTaskOffset, kTaskMax},
                                             {"Billable", FieldKind::YesNo, kBillableOffset}};

  // A new record: all zero, then Stamp and Tag "CMP".
  static DailyLogRecord Blank(std::string_view stamp);

  DaySeconds StartTime() const { return I32(kStartTimeOffset); }
  void SetStartTime(DaySeconds t) { SetI32(kStartTimeOffset, t); }
  DaySeconds EndTime() const { return I32(kEndTimeOffset); }
  void SetEndTime(DaySeconds t) { SetI32(kEndTimeOffset, t); }
  std::string Project() const { return Text(kProjectOffset, kProjectMax); }
  void SetProject(std::string_view s) { SetText(kProjectOffset, kProjectMax, s); }
  std::string Task() const { return Text(kTaskOffset, kTaskMax); }
  void SetTask(std::string_view s) { SetText(kTaskOffset, kTaskMax, s); }
  bool Billable() const { return Bool(kBillableOffset); }
  void SetBillable(bool b) { SetBool(kBillableOffset, b); }

  // Key `key` (1..3) of this record; empty for another number.
  std::string Key(int key) const;
  // The DAILYLOG key builder over stored bytes (at least kLength of them).
  static std::string BuildKey(std::span<const uint8_t> record, int key);
};

}  // namespace calvora
