// An appointment: a record of the APPTS table.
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
// | 73     | 41   | With      | text <= 40           |
// | 114    | 81   | Topic     | text <= 80           |
// | 195    | 41   | Location  | text <= 40           |
//
// Keys: 1 Stamp; 2 Tag + DateSortKey(Date) + TimeSortKey(StartTime);
// 3 Tag + Project. Each cut to 30 characters.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "records/field_column.h"
#include "records/record_bytes.h"

namespace calvora {

class ApptRecord : public DatedRecord<236> {
 public:
  static constexpr size_t kStartTimeOffset = 34;
  static constexpr size_t kEndTimeOffset = 38;
  static constexpr size_t kProjectOffset = 42, kProjectMax = 30;
  static constexpr size_t kWithOffset = 73, kWithMax = 40;
  static constexpr size_t kTopicOffset = 114, kTopicMax = 80;
  static constexpr size_t kLocationOffset = 195, kLocationMax = 40;
  static_assert(kLocationOffset + kLocationMax + 1 == kLength);
  // The fields as `calvdb dump` shows them.
  static constexpr FieldColumn kColumns[] = {{"Stamp", FieldKind::Stamp, kStampOffset, kStampMax},
                                             {"Date", FieldKind::Date, kDateOffset},
                                             {"Tag", FieldKind::Text, kTagOffset, kTagMax},
                                             {"StartTime", FieldKind::Time, kStartTimeOffset},
                                             {"EndTime", FieldKind::Time, kEndTimeOffset},
                                             {"Project", FieldKind::Text, kProjectOffset, kProjectMax},
                                             {"With", FieldKind::Text, kWithOffset, kWithMax},
                                             {"Topic", FieldKind::Text, kTopicOffset, kTopicMax},
                                             {"Location", FieldKind::Text, kLocationOffset, kLocationMax}};

  // A new record: all zero, then Stamp and Tag "CMP".
  static ApptRecord Blank(std::string_view stamp);

  DaySeconds StartTime() const { return I32(kStartTimeOffset); }
  void SetStartTime(DaySeconds t) { SetI32(kStartTimeOffset, t); }
  DaySeconds EndTime() const { return I32(kEndTimeOffset); }
  void SetEndTime(DaySeconds t) { SetI32(kEndTimeOffset, t); }
  std::string Project() const { return Text(kProjectOffset, kProjectMax); }
  void SetProject(std::string_view s) { SetText(kProjectOffset, kProjectMax, s); }
  std::string With() const { return Text(kWithOffset, kWithMax); }
  void SetWith(std::string_view s) { SetText(kWithOffset, kWithMax, s); }
  std::string Topic() const { return Text(kTopicOffset, kTopicMax); }
  void SetTopic(std::string_view s) { SetText(kTopicOffset, kTopicMax, s); }
  std::string Location() const { return Text(kLocationOffset, kLocationMax); }
  void SetLocation(std::string_view s) { SetText(kLocationOffset, kLocationMax, s); }

  // Key `key` (1..3) of this record; empty for another number.
  std::string Key(int key) const;
  // The APPTS key builder over stored bytes (at least kLength of them).
  static std::string BuildKey(std::span<const uint8_t> record, int key);
};

}  // namespace calvora
