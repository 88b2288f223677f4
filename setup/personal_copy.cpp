/*
 * Decides whether a program file may be changed where it stands and, when it may not, makes a copy
 * in a directory of the user's own and words the messages about it. CopyReasonOf asks PackageOf
 * first and tests permissions only when no package claims the file. MakePersonalCopy takes the
 * target directory as an argument, which PersonalBinDirectory can supply, while PathVerdict and
 * CopyQuestion only build text. Nothing is kept between calls: the file system and HOME are read
 * anew, so an answer holds only for the moment it was given.
 */
#include "setup/personal_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "setup/program_file.h"

namespace calvora::setup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCopyName = "calvora";

// `path` with the home directory shown as "~".
std::string Shown(const std::string& path) {
  const char* home = std::getenv("HOME");
  const std::string h = home ? home : "";
  // The added slash keeps the match to whole directory names: with HOME "/home/u", "/home/u/x"
  // becomes "~/x" but "/home/user/x" stays as it is. A HOME of "/" is left out.
  if (!h.empty() && h != "/" && path.rfind(h + "/", 0) == 0) return "~" + path.substr(h.size());
  return path;
}

// A line must equal one of `paths` completely, so a longer name that starts alike is no match. A
// list that cannot be opened yields no lines and counts as not holding the path.
bool ListHolds(const fs::path& list, const std::vector<std::string>& paths) {
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) {
    for (const std::string& p : paths) {
      if (line == p) return true;
    }
  }
  return false;
}

// Compares the files themselves and not their spelling, so links and a trailing slash make no
// difference. An error, such as a missing file, gives false.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all of `from` into `to`. False with errno set.
bool CopyBytes(int from, int to) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take fewer bytes than asked, so the rest is offered again from `done` until the
    // whole block is out.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

}  // namespace

std::string PackageOf(const std::string& path, const std::string& infoDirectory) {
  std::error_code ec;
  std::vector<std::string> paths = {fs::absolute(path, ec).lexically_normal().string()};
  const fs::path real = fs::canonical(path, ec);
  // The real path is added only when it differs, so a file reached through a symbolic link is also
  // looked up under the name its package lists.
  if (!ec && real.string() != paths[0]) paths.push_back(real.string());
  // A failed canonical() leaves `ec` set, but constructing the iterator sets it anew, so the loop
  // is stopped only by errors of the directory itself. A missing directory therefore means "no
  // package".
  for (fs::directory_iterator it(infoDirectory, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& list = it->path();
    if (list.extension() != ".list" || !ListHolds(list, paths)) continue;
    std::string name = list.stem().string();
    return name.substr(0, name.find(':'));  // "name:arch" on multi-arch systems
  }
  return "";
}

CopyReason CopyReasonOf(const std::string& path, const std::string& infoDirectory) {
  CopyReason r;
  r.package = PackageOf(path, infoDirectory);
  if (!r.package.empty()) {
    r.kind = CopyReason::Packaged;
    return r;
  }
  // A running program's file answers ETXTBSY: it may still be replaced.
  const bool file = ::access(path.c_str(), W_OK) == 0 || errno == ETXTBSY;
  // Renaming a new file into place changes the directory, so write and search permission are
  // needed there as well as on the file.
  const bool dir = ::access(DirectoryPart(path).c_str(), W_OK | X_OK) == 0;
  if (!file || !dir) r.kind = CopyReason::NotWritable;
  return r;
}

std::string PersonalBinDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') return "";
  return JoinDirectory(home, ".local/bin");
}

std::string MakePersonalCopy(const std::string& from, const std::string& dir) {
  const std::string to = JoinDirectory(dir, kCopyName);
  // Checked before anything is created, since source and target would be one file.
  if (SameFile(from, to)) return to + " is the program itself";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "the directory " + dir + " cannot be made: " + ec.message();
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return from + " cannot be read: " + std::strerror(errno);
  struct stat st {};
  ::fstat(in, &st);
  // The temporary file lies in the target directory because rename() cannot cross file systems.
  // mkstemp() writes the final name into `temp`, which the rename and the unlink below rely on.
  std::string temp = JoinDirectory(dir, ".calvora-copy-XXXXXX");
  const int out = ::mkstemp(temp.data());
  if (out < 0) {
    const std::string why = std::strerror(errno);
    ::close(in);
    return "no file can be made in " + dir + ": " + why;
  }
  // The owner may run and change the copy; others keep what they had.
  const mode_t mode = (st.st_mode & 0755) | S_IRWXU;
  // fsync() comes before the rename, so the final name is not given to data that has yet to reach
  // the disk.
  bool ok = CopyBytes(in, out) && ::fchmod(out, mode) == 0 && ::fsync(out) == 0;
  // Saved at once, because the close() calls below may overwrite errno.
  const std::string why = ok ? "" : std::strerror(errno);
  ::close(in);
  ok = ::close(out) == 0 && ok;
  if (ok && ::rename(temp.c_str(), to.c_str()) == 0) return "";
  const std::string reason = why.empty() ? std::strerror(errno) : why;
  ::unlink(temp.c_str());
  return "the copy " + to + " could not be written: " + reason;
}

std::string PathVerdict(const std::string& copy, const std::string& dir, const std::string& pathVariable) {
  for (const std::string& entry : PathDirectories(pathVariable)) {
    // Entries are taken in PATH order and the first decisive one ends the search: either `dir`
    // itself or an earlier directory that holds a file of the same name.
    if (SameFile(entry, dir)) {
      return Shown(dir) + " comes first on your PATH: \"calvora\" now starts " + Shown(copy) + ".";
    }
    const std::string there = JoinDirectory(entry, kCopyName);
    struct stat st {};
    if (::stat(there.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      return entry + " comes before " + Shown(dir) + " on your PATH, so \"calvora\" still starts " +
             there + ": put " + Shown(dir) + " first, or start " + Shown(copy) + " by its path.";
    }
  }
  return Shown(dir) + " is not on your PATH yet: log in again (Debian's ~/.profile adds it when it " +
         "exists) or add it, or start " + Shown(copy) + " by its path.";
}

std::string CopyQuestion(const std::string& path, const CopyReason& reason, const std::string& copy,
                         bool copyExists) {
  std::string text;
  if (reason.kind == CopyReason::Packaged) {
    text = path + " belongs to the package " + reason.package +
           ": a setup written there is lost at its next upgrade.";
  } else {
    text = "You may not change " + path + ".";
  }
  text += "\n\n";
  text += copyExists ? "Set up your personal copy " + Shown(copy) + " instead?"
                     : "Make a personal copy, " + Shown(copy) + ", and set that up?";
  return text;
}

}  // namespace calvora::setup
