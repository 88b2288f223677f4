/*
 * Puts each message on one line of err_ behind "calvdb: ", where TableNotOpen adds the store's
 * reason only for a failed status.
 */
#include "tools/calvdb/console_table_ui.h"

#include "records/store_error_text.h"

namespace calvora {

void ConsoleTableUi::RebuildWarning(std::string_view text) {
  err_ << "calvdb: " << PlainMessageLine(text) << "\n";
}

void ConsoleTableUi::TableNotOpen(std::string_view text, StoreStatus reason) {
  err_ << "calvdb: " << PlainMessageLine(text);
  if (!reason.ok()) err_ << ": " << StoreErrorText(reason.code());
  err_ << "\n";
}

}  // namespace calvora
