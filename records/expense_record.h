// An expense: a record of the EXPENSE table.
//
// | offset | size | field     | type                     |
// |--------|------|-----------|--------------------------|
// | 0      | 4    | StoreLink | record store's, 0        |
// | 4      | 17   | Stamp     | text <= 16 (key 1)       |
// | 21     | 4    | Date      | DayNumber                |
// | 25     | 9    | Tag       | text <= 8, "CMP"         |
// | 34     | 6    | Amount    | 6-byte real              |
// | 40     | 41   | Note      | text <= 40               |
// | 81     | 31   | Project   | text <= 30               |
// | 112    | 1    | Billable  | boolean                  |
// | 113    | 1    | Category  | byte, category 0 to 8    |
//
// Keys: 1 Stamp; 2 Tag + DateSortKey(Date);
// 3 Tag + DateSortKey(first day of Date's month) + Project. Each cut to 30.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "records/field_column.h"
#include "records/record_bytes.h"

namespace calvora {

class ExpenseRecord : public DatedRecord<114> {
 public:
  static constexpr size_t kAmountOffset = 34;
  static constexpr size_t kNoteOffset = 40, kNoteMax = 40;
  static constexpr size_t kProjectOffset = 81, kProjectMax = 30;
  static constexpr size_t kBillableOffset = 112;
  static constexpr size_t kCategoryOffset = 113;
  static constexpr uint8_t kLastCategory = 8;
  static_assert(kAmountOffset + kReal6Size == kNoteOffset);
  static_assert(kCategoryOffset + 1 == kLength);
  // The fields as `calvdb dump` shows them.
  static constexpr FieldColumn kColumns[] = {{"Stamp", FieldKind::Stamp, kStampOffset, kStampMax},
                                             {"Date", FieldKind::Date, kDateOffset},
                                             {"Tag", FieldKind::Text, kTagOffset, kTagMax},
                                             {"Amount", FieldKind::Amount, kAmountOffset},
                                             {"Note", FieldKind::Text, kNoteOffset, kNoteMax},
                                             {"Project", FieldKind::Text, kProjectOffset, kProjectMax},
                                             {"Billable", FieldKind::YesNo, kBillableOffset},
                                             {"Category", FieldKind::Byte, kCategoryOffset}};

  // A new record: all zero (Amount 0), then Stamp and Tag "CMP".
  static ExpenseRecord Blank(std::string_view stamp);

  double Amount() const { return Real(kAmountOffset); }
  // False, and Amount unchanged, for a value the 6-byte real cannot hold.
  [[nodiscard]] bool SetAmount(double v) { return SetReal(kAmountOffset, v); }
  std::string Note() const { return Text(kNoteOffset, kNoteMax); }
  void SetNote(std::string_view s) { SetText(kNoteOffset, kNoteMax, s); }
  std::string Project() const { return Text(kProjectOffset, kProjectMax); }
  void SetProject(std::string_view s) { SetText(kProjectOffset, kProjectMax, s); }
  bool Billable() const { return Bool(kBillableOffset); }
  void SetBillable(bool b) { SetBool(kBillableOffset, b); }
  // As stored; the dialog keeps it within 0..kLastCategory.
  uint8_t Category() const { return Byte(kCategoryOffset); }
  void SetCategory(uint8_t c) { SetByte(kCategoryOffset, c); }

  // Key `key` (1..3) of this record; empty for another number.
  std::string Key(int key) const;
  // The EXPENSE key builder over stored bytes (at least kLength of them).
  static std::string BuildKey(std::span<const uint8_t> record, int key);
};

// The name of expense category 0..8 as reports and exports give it;
// "Unknown" for a value outside the range (a damaged record).
const char* ExpenseCategoryName(uint8_t category);

}  // namespace calvora
