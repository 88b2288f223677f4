// What the data set must say to the user while it opens a table. The tools
// implement it on the console, the planner with its message boxes; the data
// set itself shows nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "store/store.h"

namespace calvora {

class TableUi {
 public:
  virtual ~TableUi() = default;
  // A warning box with OK and Cancel, shown before an index is rebuilt; the
  // button pressed makes no difference. `text` holds the box's control
  // characters (3 centres a line, 13 breaks it).
  virtual void RebuildWarning(std::string_view text) = 0;
  // An error box with OK and Cancel for a table that is not open. The planner
  // ends the program here (exit code 0); an implementation that returns makes
  // CheckTableOpen return false. `reason` is the failure the open left.
  virtual void TableNotOpen(std::string_view text, StoreStatus reason) = 0;
  // The same for table `table` (its name), when the caller knows it.
  // Default: TableNotOpen.
  virtual void TableNotOpenIn(std::string_view table, std::string_view text, StoreStatus reason) {
    (void)table;
    TableNotOpen(text, reason);
  }
  // A rebuild dropped `count` records of table `table` with a duplicate
  // unique key; they are listed in `message_file`. Default: nothing.
  virtual void RecordsDropped(std::string_view table, uint32_t count, std::string_view message_file) {
    (void)table;
    (void)count;
    (void)message_file;
  }
};

// The interface OpenTable and CheckTableOpen speak through; nullptr (the
// default) shows nothing. The caller keeps `ui` alive while it is installed.
void SetTableUi(TableUi* ui);
TableUi* CurrentTableUi();

// A message box text as one console line: the centring character 3 dropped,
// a line break 13 read as a blank (no blank doubled).
std::string PlainMessageLine(std::string_view text);

}  // namespace calvora
