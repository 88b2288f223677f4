/*
 * Holds the one installed TableUi as a plain pointer it does not own, and flattens message box
 * text for a console.
 */
#include "records/table_ui.h"

#include <string>

namespace calvora {
namespace {
TableUi* g_table_ui = nullptr;
}  // namespace

void SetTableUi(TableUi* ui) { g_table_ui = ui; }
TableUi* CurrentTableUi() { return g_table_ui; }

std::string PlainMessageLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    if (c == '\x03') continue;
    if (c == '\r' || c == '\n') {
      // "a\r\nb" becomes "a b": the second break finds the blank already there, and a leading
      // break adds none.
      if (!line.empty() && line.back() != ' ') line.push_back(' ');
      continue;
    }
    line.push_back(c);
  }
  return line;
}

}  // namespace calvora
