// The tables of one import, each in one batch frame (records/batch_frame.h)
// for the whole import: opened when first asked for, in that order, and
// finished together at the end, so that an import forces each table once.
// Dropped without Finish, every table is closed with its modified mark left
// on disk: the next open rebuilds the index from the records written.
#pragma once
#include <memory>
#include <vector>

#include "records/batch_frame.h"

namespace calvora::interchange {

class ImportTables {
 public:
  // The open table `id`. A table whose files do not exist is made only when
  // `make`; otherwise handle is nullptr (the table holds nothing).
  // OUT: handle.
  StoreStatus Get(TableId id, bool make, TableHandle& handle);
  // The open table `id` when it is open or exists (else nullptr).
  TableHandle IfThere(TableId id);
  // Forces and closes every table; the first failure is returned (the
  // others are finished all the same).
  StoreStatus Finish();

 private:
  std::vector<std::unique_ptr<BatchFrame>> frames_;
};

}  // namespace calvora::interchange
