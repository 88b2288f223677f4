#include "records/table_frame.h"

#include "records/data_set.h"

namespace calvora {

TableFrame::TableFrame(TableId id) : id_(id) {
  status_ = OpenTable(id, handle_);
  if (CheckTableOpen(handle_)) return;
  if (status_.ok()) status_ = StoreStatus::Current();
  if (status_.ok()) status_ = StoreStatus(kErrBadTableHandle);
  if (StoreIsOpen(handle_)) StoreCloseTable(handle_);
  handle_ = nullptr;
}

TableFrame::~TableFrame() {
  if (handle_ != nullptr) StoreCloseTable(handle_);
}

StoreStatus TableFrame::Close() {
  if (handle_ == nullptr) return status_;
  status_ = StoreCloseTable(handle_);
  handle_ = nullptr;
  return status_;
}

}  // namespace calvora
