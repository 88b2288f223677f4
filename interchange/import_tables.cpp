/*
 * Keeps one open frame per table for a whole import: Get looks a table up by id or opens it, and
 * Finish finishes them in the order they were opened.
 */
#include "interchange/import_tables.h"

#include "interchange/table_records.h"

namespace calvora::interchange {

StoreStatus ImportTables::Get(TableId id, bool make, TableHandle& handle) {
  handle = nullptr;
  for (const auto& f : frames_) {
    if (f->id() == id) {
      handle = f->handle();
      return {};
    }
  }
  if (!make && !TableFilesExist(id)) return {};
  auto frame = std::make_unique<BatchFrame>(id);
  // A frame that failed to open is not kept, so the next Get tries afresh.
  if (!frame->ok()) return frame->status();
  handle = frame->handle();
  frames_.push_back(std::move(frame));
  return {};
}

TableHandle ImportTables::IfThere(TableId id) {
  TableHandle h = nullptr;
  return Get(id, false, h).ok() ? h : nullptr;
}

StoreStatus ImportTables::Finish() {
  StoreStatus first;
  for (const auto& f : frames_) {
    StoreStatus s = f->Finish();
    if (first.ok()) first = s;
  }
  frames_.clear();
  return first;
}

}  // namespace calvora::interchange
