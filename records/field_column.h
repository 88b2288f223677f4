// A field of a record layout as `calvdb dump` shows it: the column's name,
// how the field's bytes read and where they sit in the record. Each layout
// lists its fields in record order (StoreLink left out) as kColumns.
#pragma once
#include <cstdint>

namespace calvora {

enum class FieldKind : uint8_t {
  Stamp,   // text; Tag + DateSortKey + TimeSortKey shown as date and time
  Text,    // length byte and up to `max` CP437 characters
  Date,    // DayNumber, 4 bytes
  Time,    // DaySeconds, 4 bytes
  Amount,  // 6-byte real
  YesNo,   // boolean byte
  Byte,    // a number 0..255
};

struct FieldColumn {
  const char* name;
  FieldKind kind;
  uint16_t offset;
  uint16_t max = 0;  // Text, Stamp: the field's maximum length
};

}  // namespace calvora
