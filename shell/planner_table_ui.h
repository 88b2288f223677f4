// The planner's side of the data set's questions: the rebuild warning and
// the not-open error as message boxes, and the wait for a table another
// program holds. A table that is not open ends the program with exit code 1:
// the exit chain closes every other table and gives the terminal back, then
// the reason is written as one line to standard error, where the restored
// screen shows it.
//
// While a table's lock is awaited, a notice over the status line says
// "waiting for TABLE (in use by another program)" at once, and Esc gives up
// (the table is then not open). The hook is installed while a PlannerTableUi
// lives.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "records/table_ui.h"

namespace calvora::shell {

inline constexpr int kTableNotOpenExit = 1;

class PlannerTableUi : public TableUi {
 public:
  PlannerTableUi();
  ~PlannerTableUi() override;
  PlannerTableUi(const PlannerTableUi&) = delete;
  PlannerTableUi& operator=(const PlannerTableUi&) = delete;

  void RebuildWarning(std::string_view text) override;
  void TableNotOpen(std::string_view text, StoreStatus reason) override;
  void TableNotOpenIn(std::string_view table, std::string_view text, StoreStatus reason) override;
  // An information box: how many records the rebuild dropped, and where.
  void RecordsDropped(std::string_view table, uint32_t count, std::string_view message_file) override;
  static std::string DroppedText(std::string_view table, uint32_t count, std::string_view message_file);

  // The box text for a table that is not open: the fixed text, then why. A
  // table locked by another program is named as in use, not as damaged.
  static std::string NotOpenText(std::string_view text, StoreStatus reason);
  // The line written after the screen is given back: "calvora: TABLE: the
  // table cannot be opened: why" (without TABLE when it is not known).
  static std::string NotOpenLine(std::string_view table, StoreStatus reason);
  // The notice while table `table`'s lock is awaited.
  static std::string WaitingText(std::string_view table);
  // The lock-wait hook (see SetLockWaitHook): shows the notice, false on Esc.
  static bool LockWait(std::string_view path, bool done);

  // How the program ends (tests replace it): by default the exit chain,
  // then the line on standard error, then std::exit(code).
  std::function<void(int code, const std::string& line)> endProgram;

 private:
  void End(std::string_view table, std::string_view text, StoreStatus reason);
};

}  // namespace calvora::shell
