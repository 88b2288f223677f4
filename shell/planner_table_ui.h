// The planner's side of the data set's questions: the rebuild warning and
// the not-open error as message boxes. A table that is not open ends the
// program (exit code 0) through the exit chain, which closes every other
// table and gives the terminal back.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "records/table_ui.h"

namespace calvora::shell {

class PlannerTableUi : public TableUi {
 public:
  void RebuildWarning(std::string_view text) override;
  void TableNotOpen(std::string_view text, StoreStatus reason) override;

  // The box text for a table that is not open: the fixed text, then why. A
  // table locked by another program is named as in use, not as damaged.
  static std::string NotOpenText(std::string_view text, StoreStatus reason);

  // How the program ends (tests replace it); std::exit by default.
  std::function<void(int)> endProgram;
};

}  // namespace calvora::shell
