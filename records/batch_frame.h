// One use of a table for a batch of changes (an import), from its open to
// its close, without the per-change journal:
//   OpenTableForBatch -> CheckTableOpen -> (the changes) -> Finish.
// The first change puts the data file's modified mark on disk (forced);
// Finish writes everything back, forces the index and then the data file
// with the mark cleared, and closes the table. A frame that ends without
// Finish (a failure part-way) closes the table without writing back, so
// the mark stays and the next open rebuilds the index from the records
// written: none of them is lost, and none is half in the index. An exit
// signal is acted on at the end of a store operation as ever; the caller
// holds an ExitDeferral around each record's group of operations.
#pragma once
#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

class BatchFrame {
 public:
  // Opens and checks table `id`. When it fails, ok() is false, status() says
  // why, and the TableUi has been told (see CheckTableOpen).
  explicit BatchFrame(TableId id);
  ~BatchFrame();
  BatchFrame(const BatchFrame&) = delete;
  BatchFrame& operator=(const BatchFrame&) = delete;

  bool ok() const { return handle_ != nullptr; }
  StoreStatus status() const { return status_; }
  TableHandle handle() const { return handle_; }
  TableId id() const { return id_; }

  // Forces the batch to disk, clears the mark and closes the table; its
  // status is returned and kept in status(). On a failure the table is
  // closed all the same, with the mark left on disk.
  StoreStatus Finish();
  // Closes the table without writing back (the mark stays on disk).
  void Abandon();

 private:
  TableId id_;
  TableHandle handle_ = nullptr;
  StoreStatus status_;
};

}  // namespace calvora
