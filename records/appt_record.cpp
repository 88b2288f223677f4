/*
 * Starts new appointments and derives their key texts; the static builder first copies stored
 * bytes into a record, so both ways to a key follow the same rules.
 */
#include "records/appt_record.h"

#include "records/key_text.h"

namespace calvora {

ApptRecord ApptRecord::Blank(std::string_view stamp) {
  ApptRecord r;
  r.SetStamp(stamp);
  r.SetTag("CMP");
  return r;
}

std::string ApptRecord::Key(int key) const {
  switch (key) {
    case 1: return CutKey(Stamp());
    case 2: return CutKey(Tag() + DateSortKey(Date()) + TimeSortKey(StartTime()));
    case 3: return CutKey(Tag() + Project());
    default: return {};
  }
}

std::string ApptRecord::BuildKey(std::span<const uint8_t> record, int key) {
  ApptRecord r;
  if (!r.Assign(record)) return {};
  return r.Key(key);
}

}  // namespace calvora
