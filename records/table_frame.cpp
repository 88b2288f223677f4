#include "records/table_frame.h"

#include "platform/dos_file.h"
#include "records/data_set.h"

namespace calvora {

TableFrame::TableFrame(TableId id) : id_(id) {
  FileClearDiskFull();  // what this use meets is its own
  status_ = OpenTable(id, handle_);
  if (CheckTableOpen(handle_, id)) {
    // Nothing is written until the frame's first change.
    StoreSetModifiedMark(handle_);
    StoreClaimTable(handle_);  // the status pair as the open left it
    return;
  }
  if (status_.ok()) status_ = StoreStatus::Current();
  if (status_.ok()) status_ = StoreStatus(kErrBadTableHandle);
  if (StoreIsOpen(handle_)) StoreCloseTable(handle_);
  handle_ = nullptr;
}

TableFrame::~TableFrame() {
  if (handle_ == nullptr) return;
  StoreClearModifiedMark(handle_);
  StoreCloseTable(handle_);
}

StoreStatus TableFrame::Close() {
  if (handle_ == nullptr) return status_;
  const StoreStatus cleared = StoreClearModifiedMark(handle_);
  status_ = StoreCloseTable(handle_);
  if (status_.ok() && !cleared.ok()) status_ = cleared;
  handle_ = nullptr;
  return status_;
}

}  // namespace calvora
