// A project: a record of the PROJECTS table. It has no Stamp and no Tag; its
// one key is the project code.
//
// | offset | size | field     | type                 |
// |--------|------|-----------|----------------------|
// | 0      | 4    | StoreLink | record store's, 0    |
// | 4      | 31   | Code      | text <= 30 (key 1)   |
// | 35     | 41   | Name      | text <= 40           |
// | 76     | 41   | Remark    | text <= 40           |
// | 117    | 11   | Manager   | text <= 10           |
// | 128    | 4    | DueDate   | DayNumber            |
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "records/field_column.h"
#include "records/record_bytes.h"

namespace calvora {

class ProjectRecord : public RecordBytes<132> {
 public:
  static constexpr size_t kCodeOffset = 4, kCodeMax = 30;
  static constexpr size_t kNameOffset = 35, kNameMax = 40;
  static constexpr size_t kRemarkOffset = 76, kRemarkMax = 40;
  static constexpr size_t kManagerOffset = 117, kManagerMax = 10;
  static constexpr size_t kDueDateOffset = 128;
  static_assert(kDueDateOffset + 4 == kLength);
  // The fields as `calvdb dump` shows them.
  static constexpr FieldColumn kColumns[] = {{"Code", FieldKind::Text, kCodeOffset, kCodeMax},
                                             {"Name", FieldKind::Text, kNameOffset, kNameMax},
                                             {"Remark", FieldKind::Text, kRemarkOffset, kRemarkMax},
                                             {"Manager", FieldKind::Text, kManagerOffset, kManagerMax},
                                             {"DueDate", FieldKind::Date, kDueDateOffset}};

  std::string Code() const { return Text(kCodeOffset, kCodeMax); }
  void SetCode(std::string_view s) { SetText(kCodeOffset, kCodeMax, s); }
  std::string Name() const { return Text(kNameOffset, kNameMax); }
  void SetName(std::string_view s) { SetText(kNameOffset, kNameMax, s); }
  std::string Remark() const { return Text(kRemarkOffset, kRemarkMax); }
  void SetRemark(std::string_view s) { SetText(kRemarkOffset, kRemarkMax, s); }
  std::string Manager() const { return Text(kManagerOffset, kManagerMax); }
  void SetManager(std::string_view s) { SetText(kManagerOffset, kManagerMax, s); }
  DayNumber DueDate() const { return I32(kDueDateOffset); }
  void SetDueDate(DayNumber d) { SetI32(kDueDateOffset, d); }

  // Key 1 (the code); empty for another number.
  std::string Key(int key) const;
  // The PROJECTS key builder over stored bytes (at least kLength of them).
  static std::string BuildKey(std::span<const uint8_t> record, int key);
};

}  // namespace calvora
