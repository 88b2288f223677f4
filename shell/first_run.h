// The planner's first run: no data file of any of the seven tables in the
// data directory. The start-up then creates the tables and the planner
// shows kFirstRunHint on the status line row; in its first pop-up the
// resident planner also says, on the row above, how it goes and comes back.
#pragma once
#include <cstdint>
#include <string>

namespace calvora::shell {

inline constexpr const char* kFirstRunHint = "First run: F3 appointments, F2 to do, F10 menu, F1 help";
inline constexpr int kFirstRunHintMs = 60000;

// "Alt+X puts me away, Alt+Tab brings me back", with the hot key's name.
std::string ResidentHint(uint16_t hotKey);

// True when no table's data file (NAME.DAT) is in the current directory.
bool IsFirstRun();
// Opens and closes each of the seven tables, which creates the missing
// ones. The record store must be started. A table that cannot be made (a
// read-only directory) is left to its window, which reports it on use.
void CreateTables();

}  // namespace calvora::shell
