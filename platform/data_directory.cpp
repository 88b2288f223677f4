/*
 * Chooses the directory the tables are kept in, checks that it can serve, and makes it the working
 * directory. TakeDataOption pulls the option out of the arguments, and UseDataDirectory then
 * enters the chosen directory or prints why not. The first successful move records where the
 * program started, so that StartDirectory and ReturnToStartDirectory can lead back. PWD is kept in
 * step with each move.
 */
#include "platform/data_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace calvora {
namespace {

constexpr std::string_view kOption = "--data";

// Set once the data directory was entered; kept for a forked child, which
// may only use what already exists.
std::string g_start;
// putenv stores the pointer and makes no copy, so these two strings must live as long as the
// environment uses them.
std::string g_start_pwd;  // "PWD=" + g_start, for putenv
std::string g_data_pwd;   // "PWD=" + the data directory
bool g_moved = false;

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

std::string ReasonOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "not writable, the tables cannot be kept there";
    case EROFS: return "on a read-only file system, the tables cannot be kept there";
    case ENOSPC:
    case EDQUOT: return "the disk is full, the tables cannot be kept there";
    default: return std::string("no file can be created there (") + std::strerror(err) + ")";
  }
}

// Creates and removes a file of a fresh name: the one sure test that the
// tables can be created there (a mode says nothing to root, nor of a full
// disk or a file system that takes no new files).
std::string CannotCreate(const std::string& dir) {
  // mkstemp overwrites the X's in place, so it gets a writable, terminated copy of this name.
  std::string name = dir + "/.calvora-probe-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) return ReasonOf(errno);
  ::close(fd);
  ::unlink(buf.data());
  return "";
}

// Why `dir` cannot serve for `need`, or "".
std::string Unfit(const std::string& dir, DataNeed need) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return "no such directory";
    return std::string("cannot be reached (") + std::strerror(errno) + ")";
  }
  if (!S_ISDIR(st.st_mode)) return "not a directory";
  // Reading lists the directory; execute permission is what allows entering it.
  if (::access(dir.c_str(), R_OK | X_OK) != 0) return "cannot be read";
  // The probe file is made only when tables have to be created, so other needs accept a read-only
  // directory.
  return need == DataNeed::Tables ? CannotCreate(dir) : "";
}

std::string Shown(const std::string& dir) {
  if (!dir.empty()) return "\"" + dir + "\"";
  const std::string here = CurrentDirectory();
  return "\"" + (here.empty() ? std::string(".") : here) + "\" (the current directory)";
}

}  // namespace

// Removes the first --data from `args` and leaves any later one there. Arguments after "--" are
// not searched.
DataOption TakeDataOption(std::vector<std::string>& args) {
  DataOption option;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") break;
    if (a == kOption) {
      option.given = true;
      const bool has_value = i + 1 < args.size();
      // The next argument is taken whatever it looks like: "--data --x" gives the directory "--x".
      if (has_value) option.dir = args[i + 1];
      const auto at = args.begin() + static_cast<long>(i);
      args.erase(at, at + (has_value ? 2 : 1));
      if (option.dir.empty()) option.error = "--data needs a directory (--data DIR)";
      return option;
    }
    if (a.rfind(std::string(kOption) + "=", 0) == 0) {
      option.given = true;
      // Copied before the erase below, which invalidates `a`.
      option.dir = a.substr(kOption.size() + 1);
      if (option.dir.empty()) option.error = "--data needs a directory (--data DIR)";
      args.erase(args.begin() + static_cast<long>(i));
      return option;
    }
  }
  return option;
}

std::string ChosenDataDirectory(const DataOption& option) {
  // A given option wins over the environment even when its value is empty.
  if (option.given) return option.dir;
  const char* env = std::getenv(kDataEnvironment);
  return env != nullptr ? std::string(env) : std::string();
}

std::string EnterDataDirectory(const std::string& dir, DataNeed need) {
  const std::string why = Unfit(dir.empty() ? "." : dir, need);
  if (!why.empty()) return "data directory " + Shown(dir) + ": " + why;
  // An empty name means staying put: the current directory is checked like any other, but no move
  // is recorded.
  if (dir.empty()) return "";
  const std::string start = CurrentDirectory();
  if (::chdir(dir.c_str()) != 0) {
    return "data directory " + Shown(dir) + ": cannot be entered (" + std::strerror(errno) + ")";
  }
  // Only the first move sets the start, so entering a second directory still leads back to the
  // original one.
  if (!g_moved) {
    g_start = start;
    g_start_pwd = "PWD=" + start;
  }
  g_moved = true;
  g_data_pwd = "PWD=" + CurrentDirectory();
  ::putenv(g_data_pwd.data());
  return "";
}

int UseDataDirectory(const char* program, const DataOption& option, DataNeed need, int refusedCode,
                     std::ostream& err) {
  std::string why = option.error;
  // A malformed option is reported without trying any directory.
  if (why.empty()) why = EnterDataDirectory(ChosenDataDirectory(option), need);
  if (why.empty()) return 0;
  err << program << ": " << why;
  // The hint is left out for a malformed option, whose message already shows the usage.
  if (option.error.empty()) err << " (--data DIR or " << kDataEnvironment << " names another)";
  err << "\n";
  return refusedCode;
}

std::string StartDirectory() { return g_moved ? g_start : CurrentDirectory(); }

void ReturnToStartDirectory() {
  // Nothing to do without a move, or when the starting directory could not be determined.
  if (!g_moved || g_start.empty()) return;
  if (::chdir(g_start.c_str()) == 0) ::putenv(g_start_pwd.data());
}

}  // namespace calvora
