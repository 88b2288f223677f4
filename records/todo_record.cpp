#include "records/todo_record.h"

#include "records/key_text.h"

namespace calvora {

TodoRecord TodoRecord::Blank(std::string_view stamp) {
  TodoRecord r;
  r.SetStamp(stamp);
  r.SetTag("CMP");
  return r;
}

std::string TodoRecord::Key(int key) const {
  switch (key) {
    case 1: return CutKey(Stamp());
    case 2: return CutKey(Tag() + DateSortKey(Date()));
    case 3: return CutKey(Tag() + DateSortKey(DueDate()));
    default: return {};
  }
}

std::string TodoRecord::BuildKey(std::span<const uint8_t> record, int key) {
  TodoRecord r;
  // Bytes that Assign refuses give an empty key.
  if (!r.Assign(record)) return {};
  return r.Key(key);
}

}  // namespace calvora
