// Where the planner finds the files it reads but does not own: CALVORA.REZ
// and CALVORA.HLP. Each is looked for in the current directory, then beside
// the executable, then in the installed data directory (the install prefix's
// share/calvora, and share/calvora beside the executable's bin directory).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace calvora::shell {

inline constexpr const char* kResourceFileName = "CALVORA.REZ";
inline constexpr const char* kHelpFileName = "CALVORA.HLP";

// The full path of the planner's executable ("" when unknown); set once at
// start. Paths of any length are kept: a data directory may lie deep.
const std::string& ProgramPath();
void SetProgramPath(std::string path);
// The executable's own path as the system reports it ("" when it cannot).
std::string SelfExecutablePath();

// The places `name` is looked for, in order.
std::vector<std::string> DataFileCandidates(std::string_view name);
// The first candidate that exists as a regular file, or "" when none does.
std::string FindDataFile(std::string_view name);

}  // namespace calvora::shell
