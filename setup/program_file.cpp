/*
 * Finds a program by trying a fixed order of places and returns the first regular file, spelled as
 * it was tried. FindProgramFile gets its candidates from PathDirectories and JoinDirectory, which
 * also serve callers that inspect a PATH themselves.
 */
#include "setup/program_file.h"

#include <sys/stat.h>

namespace calvora::setup {

namespace {

bool IsProgramFile(const std::string& path) {
  struct stat st {};
  // stat() follows symbolic links, so a link to a regular file counts as one.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string JoinDirectory(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string FindProgramFile(const std::string& name, const std::string& ownDirectory,
                            const std::string& pathVariable) {
  if (IsProgramFile(name)) return name;
  if (!ownDirectory.empty()) {
    const std::string there = JoinDirectory(ownDirectory, name);
    if (IsProgramFile(there)) return there;
  }
  for (const std::string& dir : PathDirectories(pathVariable)) {
    const std::string there = JoinDirectory(dir, name);
    if (IsProgramFile(there)) return there;
  }
  return "";
}

std::vector<std::string> PathDirectories(const std::string& pathVariable) {
  std::vector<std::string> dirs;
  size_t from = 0;
  // For "a::b" the steps start at 0, 2 and 3: "a" is kept, the empty entry is skipped, "b" is
  // kept, and the next start, 5, lies past the size of 4 and ends the loop.
  while (from <= pathVariable.size()) {
    size_t colon = pathVariable.find(':', from);
    if (colon == std::string::npos) colon = pathVariable.size();
    if (colon > from) dirs.push_back(pathVariable.substr(from, colon - from));
    from = colon + 1;
  }
  return dirs;
}

}  // namespace calvora::setup
