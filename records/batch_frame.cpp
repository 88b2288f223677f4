/*
 * Holds one batch's table through a handle that is null once the table is closed, so Finish and
 * Abandon can be called again and the destructor closes only what is left open.
 */
#include "records/batch_frame.h"

#include "records/data_set.h"

namespace calvora {

BatchFrame::BatchFrame(TableId id) : id_(id) {
  status_ = OpenTableForBatch(id, handle_);
  if (CheckTableOpen(handle_)) return;
  // An open that succeeded but failed the check must still end with an error status, the store's
  // current one if it has one.
  if (status_.ok()) status_ = StoreStatus::Current();
  if (status_.ok()) status_ = StoreStatus(kErrBadTableHandle);
  if (StoreIsOpen(handle_)) StoreAbandonTable(handle_);
  handle_ = nullptr;
}

BatchFrame::~BatchFrame() { Abandon(); }

StoreStatus BatchFrame::Finish() {
  if (handle_ == nullptr) return status_;
  status_ = StoreFlushTable(handle_);
  if (!status_.ok()) {
    Abandon();
    return status_;
  }
  status_ = StoreCloseTable(handle_);
  if (handle_ != nullptr) Abandon();
  return status_;
}

void BatchFrame::Abandon() {
  if (handle_ == nullptr) return;
  StoreAbandonTable(handle_);
  handle_ = nullptr;
}

}  // namespace calvora
