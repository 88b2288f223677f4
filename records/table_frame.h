// One use of a table, from its open to its close:
//   OpenTable -> CheckTableOpen -> (the caller's operations) -> StoreCloseTable.
// The destructor closes a table still open, so no table outlives the use.
// An exit signal (SIGTERM, SIGHUP, SIGINT) that arrives during the use is acted
// on when the frame ends, so a user action (a record and its keys) is never
// cut between two of its store operations. The frame's changes are one group
// under the data file's modified mark (StoreSetModifiedMark): the mark goes
// to disk with the first change and is cleared when the frame ends, so a
// frame cut by a crash or a kill makes the next open rebuild the index.
#pragma once
#include "platform/exit_chain.h"
#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

class TableFrame {
 public:
  // Opens and checks table `id`. When it fails, ok() is false, status() says
  // why, and the TableUi has been told (see CheckTableOpen).
  explicit TableFrame(TableId id);
  ~TableFrame();
  TableFrame(const TableFrame&) = delete;
  TableFrame& operator=(const TableFrame&) = delete;

  bool ok() const { return handle_ != nullptr; }
  // The outcome of the open (or of Close once called).
  StoreStatus status() const { return status_; }
  TableHandle handle() const { return handle_; }
  TableId id() const { return id_; }

  // Closes the table now; its status is returned and kept in status().
  StoreStatus Close();

 private:
  ExitDeferral defer_;  // first in, last out: alive through the close
  TableId id_;
  TableHandle handle_ = nullptr;
  StoreStatus status_;
};

}  // namespace calvora
