/*
 * Finds the program's data files by trying a fixed series of places and taking the first regular
 * file. SetProgramPath has to run before a search, since two of the places are derived from that
 * path and are skipped while it is empty.
 */
#include "shell/data_files.h"

#include <filesystem>
#include <system_error>

namespace calvora::shell {

namespace fs = std::filesystem;

namespace {

#ifdef CALVORA_DATA_DIR
constexpr const char* kInstalledDataDir = CALVORA_DATA_DIR;
#else
constexpr const char* kInstalledDataDir = "";
#endif

std::string& ProgramPathField() {
  static std::string path;
  return path;
}

}  // namespace

const std::string& ProgramPath() { return ProgramPathField(); }

void SetProgramPath(std::string path) { ProgramPathField() = std::move(path); }

std::string SelfExecutablePath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// The order is the priority. For a program at /usr/bin/x, the name is tried as given, in /usr/bin,
// in the built-in directory if set, then in /usr/share/calvora.
std::vector<std::string> DataFileCandidates(std::string_view name) {
  std::vector<std::string> out;
  out.emplace_back(name);
  const std::string& exe = ProgramPath();
  if (!exe.empty()) {
    fs::path dir = fs::path(exe).parent_path();
    out.push_back((dir / name).string());
  }
  if (*kInstalledDataDir != '\0') out.push_back((fs::path(kInstalledDataDir) / name).string());
  if (!exe.empty()) {
    fs::path share = fs::path(exe).parent_path().parent_path() / "share" / "calvora";
    out.push_back((share / name).string());
  }
  return out;
}

std::string FindDataFile(std::string_view name) {
  for (const std::string& c : DataFileCandidates(name)) {
    // With an error code, an unreadable place is passed over instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(c, ec)) return c;
  }
  return {};
}

}  // namespace calvora::shell
