// The data set's messages on the console: each a line on standard error.
#pragma once
#include <ostream>

#include "records/table_ui.h"

namespace calvora {

class ConsoleTableUi : public TableUi {
 public:
  explicit ConsoleTableUi(std::ostream& err) : err_(err) {}
  void RebuildWarning(std::string_view text) override;
  // Prints the message with the store's reason and returns, so the command
  // stops with a failure instead of the planner's exit code 0.
  void TableNotOpen(std::string_view text, StoreStatus reason) override;

 private:
  std::ostream& err_;
};

}  // namespace calvora
