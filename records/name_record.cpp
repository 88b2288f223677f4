/*
 * Reaches the free texts by number through the layout tables and builds a name's keys; BuildKey
 * loads stored bytes and then uses Key.
 */
#include "records/name_record.h"

#include "records/key_text.h"

namespace calvora {

NameRecord NameRecord::Blank(std::string_view stamp) {
  NameRecord r;
  r.SetStamp(stamp);
  r.SetTag("CMP");
  return r;
}

std::string NameRecord::FreeText(int n) const {
  // The tables are indexed by n - 1, so 0 or 8 must stop here.
  if (n < 1 || n > kFreeTexts) return {};
  return Text(kTextOffset[n - 1], kTextMax[n - 1]);
}

void NameRecord::SetFreeText(int n, std::string_view s) {
  if (n < 1 || n > kFreeTexts) return;
  SetText(kTextOffset[n - 1], kTextMax[n - 1], s);
}

std::string NameRecord::Key(int key) const {
  switch (key) {
    case 1: return CutKey(Stamp());
    case 2: return CutKey(Tag() + SortName());
    default: return {};
  }
}

std::string NameRecord::BuildKey(std::span<const uint8_t> record, int key) {
  NameRecord r;
  if (!r.Assign(record)) return {};
  return r.Key(key);
}

}  // namespace calvora
