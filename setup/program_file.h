// Where the setup finds the planner's executable.
#pragma once
#include <string>
#include <vector>

namespace calvora::setup {

// The planner's executable as this system names it.
inline constexpr const char* kPlannerProgramName = "calvora";

// Looks for `name` as a plain name (relative to the current directory),
// then in `ownDirectory` (where the setup itself was started from; "" to
// skip), then in each directory of `pathVariable` (entries separated by ":",
// empty ones skipped, "/" put between directory and name unless the
// directory ends with one). A candidate counts when it is a regular file.
// Returns the first candidate found as it was tried, or "" when none.
std::string FindProgramFile(const std::string& name, const std::string& ownDirectory,
                            const std::string& pathVariable);

// The directories of `pathVariable` in order (entries separated by ":",
// empty ones skipped).
std::vector<std::string> PathDirectories(const std::string& pathVariable);

// "dir/name", or "dirname" when dir already ends with "/".
std::string JoinDirectory(const std::string& dir, const std::string& name);

}  // namespace calvora::setup
