// A thing to do: a record of the TODO table (not yet done) or of the DONE
// table (done); both tables share this layout and its keys.
//
// | offset | size | field     | type                 |
// |--------|------|-----------|----------------------|
// | 0      | 4    | StoreLink | record store's, 0    |
// | 4      | 17   | Stamp     | text <= 16 (key 1)   |
// | 21     | 4    | Date      | DayNumber, entered   |
// | 25     | 9    | Tag       | text <= 8, "CMP"     |
// | 34     | 4    | DueDate   | DayNumber            |
// | 38     | 1    | Done      | boolean              |
// | 39     | 256  | Item      | text <= 255          |
// | 295    | 31   | Project   | text <= 30           |
//
// Keys: 1 Stamp; 2 Tag + DateSortKey(Date); 3 Tag + DateSortKey(DueDate).
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "records/field_column.h"
#include "records/record_bytes.h"

namespace calvora {

class TodoRecord : public DatedRecord<326> {
 public:
  static constexpr size_t kDueDateOffset = 34;
  static constexpr size_t kDoneOffset = 38;
  static constexpr size_t kItemOffset = 39, kItemMax = 255;
  static constexpr size_t kProjectOffset = 295, kProjectMax = 30;
  static_assert(kProjectOffset + kProjectMax + 1 == kLength);
  // The fields as `calvdb dump` shows them.
  static constexpr FieldColumn kColumns[] = {{"Stamp", FieldKind::Stamp, kStampOffset, kStampMax},
                                             {"Date", FieldKind::Date, kDateOffset},
                                             {"Tag", FieldKind::Text, kTagOffset, kTagMax},
                                             {"DueDate", FieldKind::Date, kDueDateOffset},
                                             {"Done", FieldKind::YesNo, kDoneOffset},
                                             {"Item", FieldKind::Text, kItemOffset, kItemMax},
                                             {"Project", FieldKind::Text, kProjectOffset, kProjectMax}};

  // A new record: all zero (not done), then Stamp and Tag "CMP".
  static TodoRecord Blank(std::string_view stamp);

  DayNumber DueDate() const { return I32(kDueDateOffset); }
  void SetDueDate(DayNumber d) { SetI32(kDueDateOffset, d); }
  bool Done() const { return Bool(kDoneOffset); }
  void SetDone(bool b) { SetBool(kDoneOffset, b); }
  std::string Item() const { return Text(kItemOffset, kItemMax); }
  void SetItem(std::string_view s) { SetText(kItemOffset, kItemMax, s); }
  std::string Project() const { return Text(kProjectOffset, kProjectMax); }
  void SetProject(std::string_view s) { SetText(kProjectOffset, kProjectMax, s); }

  // Key `key` (1..3) of this record; empty for another number.
  std::string Key(int key) const;
  // The TODO and DONE key builder over stored bytes (at least kLength).
  static std::string BuildKey(std::span<const uint8_t> record, int key);
};

}  // namespace calvora
