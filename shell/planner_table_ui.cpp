/*
 * Turns the table layer's questions into message boxes. The warning returns to its caller
 * whichever button is pressed, while the not-open error ends the program.
 */
#include "shell/planner_table_ui.h"

#include <cstdlib>

#include "records/store_error_text.h"
#include "tui/message_box.h"

namespace calvora::shell {

void PlannerTableUi::RebuildWarning(std::string_view text) {
  tui::messageBox(std::string(text), tui::mfWarning | tui::mfOKCancel);
}

std::string PlannerTableUi::NotOpenText(std::string_view text, StoreStatus reason) {
  std::string out(text);
  // An ok status carries no reason, so the text stays without a trailing "\r".
  if (reason.ok()) return out;
  out += "\r";
  if (reason.code() == kErrOtherDos) {
    out += "It is in use by another program.";
  } else {
    out += StoreErrorText(reason.code());
  }
  return out;
}

void PlannerTableUi::TableNotOpen(std::string_view text, StoreStatus reason) {
  tui::messageBox(NotOpenText(text, reason), tui::mfError | tui::mfOKCancel);
  if (endProgram) {
    endProgram(0);
  } else {
    std::exit(0);
  }
}

}  // namespace calvora::shell
