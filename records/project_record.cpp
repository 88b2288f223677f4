/*
 * Builds a project's index key by loading stored bytes into a temporary record; short input gives
 * an empty key.
 */
#include "records/project_record.h"

#include "records/key_text.h"

namespace calvora {

std::string ProjectRecord::Key(int key) const { return key == 1 ? CutKey(Code()) : std::string(); }

std::string ProjectRecord::BuildKey(std::span<const uint8_t> record, int key) {
  ProjectRecord r;
  if (!r.Assign(record)) return {};
  return r.Key(key);
}

}  // namespace calvora
