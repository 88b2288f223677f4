// A name of the address book: a record of the NAMES table.
//
// | offset | size | field     | type                 |
// |--------|------|-----------|----------------------|
// | 0      | 4    | StoreLink | record store's, 0    |
// | 4      | 17   | Stamp     | text <= 16 (key 1)   |
// | 21     | 9    | Tag       | text <= 8, "CMP"     |
// | 30     | 51   | Name      | text <= 50           |
// | 81     | 17   | SortName  | text <= 16           |
// | 98     | 51   | Text1     | text <= 50           |
// | 149    | 51   | Text2     | text <= 50           |
// | 200    | 31   | Text3     | text <= 30           |
// | 231    | 5    | Text4     | text <= 4            |
// | 236    | 11   | Text5     | text <= 10           |
// | 247    | 13   | Text6     | text <= 12           |
// | 260    | 13   | Text7     | text <= 12           |
//
// Keys: 1 Stamp; 2 Tag + SortName. Each cut to 30.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "records/field_column.h"
#include "records/record_bytes.h"

namespace calvora {

class NameRecord : public RecordBytes<273> {
 public:
  static constexpr size_t kStampOffset = 4, kStampMax = 16;
  static constexpr size_t kTagOffset = 21, kTagMax = 8;
  static constexpr size_t kNameOffset = 30, kNameMax = 50;
  static constexpr size_t kSortNameOffset = 81, kSortNameMax = 16;
  static constexpr int kFreeTexts = 7;
  // Text1..Text7.
  static constexpr size_t kTextOffset[kFreeTexts] = {98, 149, 200, 231, 236, 247, 260};
  static constexpr size_t kTextMax[kFreeTexts] = {50, 50, 30, 4, 10, 12, 12};
  static_assert(kTextOffset[6] + kTextMax[6] + 1 == kLength);
  // The fields as `calvdb dump` shows them.
  static constexpr FieldColumn kColumns[] = {{"Stamp", FieldKind::Stamp, kStampOffset, kStampMax},
                                             {"Tag", FieldKind::Text, kTagOffset, kTagMax},
                                             {"Name", FieldKind::Text, kNameOffset, kNameMax},
                                             {"SortName", FieldKind::Text, kSortNameOffset, kSortNameMax},
                                             {"Text1", FieldKind::Text, kTextOffset[0], kTextMax[0]},
                                             {"Text2", FieldKind::Text, kTextOffset[1], kTextMax[1]},
                                             {"Text3", FieldKind::Text, kTextOffset[2], kTextMax[2]},
                                             {"Text4", FieldKind::Text, kTextOffset[3], kTextMax[3]},
                                             {"Text5", FieldKind::Text, kTextOffset[4], kTextMax[4]},
                                             {"Text6", FieldKind::Text, kTextOffset[5], kTextMax[5]},
                                             {"Text7", FieldKind::Text, kTextOffset[6], kTextMax[6]}};

  // A new record: all zero, then Stamp and Tag "CMP".
  static NameRecord Blank(std::string_view stamp);

  std::string Stamp() const { return Text(kStampOffset, kStampMax); }
  void SetStamp(std::string_view s) { SetText(kStampOffset, kStampMax, s); }
  std::string Tag() const { return Text(kTagOffset, kTagMax); }
  void SetTag(std::string_view s) { SetText(kTagOffset, kTagMax, s); }
  std::string Name() const { return Text(kNameOffset, kNameMax); }
  void SetName(std::string_view s) { SetText(kNameOffset, kNameMax, s); }
  std::string SortName() const { return Text(kSortNameOffset, kSortNameMax); }
  void SetSortName(std::string_view s) { SetText(kSortNameOffset, kSortNameMax, s); }
  // Free text n (1..7); empty for another number.
  std::string FreeText(int n) const;
  void SetFreeText(int n, std::string_view s);
  std::string Text1() const { return FreeText(1); }
  std::string Text2() const { return FreeText(2); }
  std::string Text3() const { return FreeText(3); }
  std::string Text4() const { return FreeText(4); }
  std::string Text5() const { return FreeText(5); }
  std::string Text6() const { return FreeText(6); }
  std::string Text7() const { return FreeText(7); }

  // Key `key` (1..2) of this record; empty for another number.
  std::string Key(int key) const;
  // The NAMES key builder over stored bytes (at least kLength of them).
  static std::string BuildKey(std::span<const uint8_t> record, int key);
};

}  // namespace calvora
