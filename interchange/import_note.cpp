/*
 * Keeps a list of paths, each ended by a NUL, in a small file that several processes may use at
 * once. Begin and End change it through Change, which reads, edits and rewrites it under an
 * exclusive flock, while Read takes a shared one. The file is deleted when its last entry goes, so
 * OpenLocked must check that what it locked is still the file of that name.
 */
#include "interchange/import_note.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace calvora::interchange {
namespace {

std::vector<std::string> Split(const std::string& bytes) {
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    if (end > start) entries.push_back(bytes.substr(start, end - start));
  }
  return entries;  // a last entry without its NUL was cut while written
}

// Reads by offset, so the descriptor's file position plays no part.
bool ReadAll(int fd, std::string& bytes) {
  bytes.clear();
  char buf[4096];
  for (;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buf, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  if (::ftruncate(fd, 0) != 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, or the loop might not end.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// Changes the note's entries with `change` under its lock.
// Opens the note and takes its lock; a note deleted by another import
// while we waited is opened again. -1 on failure.
int OpenLocked() {
  // flock may have waited while the holder unlinked the file. Comparing inode and device shows
  // whether the name still leads to it.
  for (int tries = 0; tries < 100; ++tries) {
    int fd = ::open(kImportNoteName, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat held, named;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(kImportNoteName, &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      return fd;
    }
    ::close(fd);
  }
  // After a mere mismatch no call has set errno, yet the caller reports it.
  errno = EAGAIN;
  return -1;
}

template <class F>
bool Change(F change, std::string& why) {
  int fd = OpenLocked();
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  std::string bytes;
  bool ok = ReadAll(fd, bytes);
  std::vector<std::string> entries = Split(bytes);
  change(entries);
  // Unlinked with the lock still held, so a waiting process finds the mismatch and opens a new
  // file.
  if (ok && entries.empty()) {
    ok = ::unlink(kImportNoteName) == 0;
  } else if (ok) {
    std::string out;
    // The char '\0' appends a real NUL; a "\0" literal would append nothing.
    for (const std::string& e : entries) out += e + '\0';
    ok = WriteAll(fd, out);
  }
  // Read before close, which may change errno.
  if (!ok) why = std::strerror(errno);
  ::close(fd);
  return ok;
}

}  // namespace

// A missing or unreadable note gives an empty list.
std::vector<std::string> ImportNote::Read() {
  int fd = ::open(kImportNoteName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  bool ok = ::flock(fd, LOCK_SH) == 0 && ReadAll(fd, bytes);
  ::close(fd);
  return ok ? Split(bytes) : std::vector<std::string>{};
}

bool ImportNote::Begin(const std::string& path, std::string& why) {
  return Change(
      [&](std::vector<std::string>& entries) {
        // A path already noted is not added twice, and End removes every match.
        if (std::find(entries.begin(), entries.end(), path) == entries.end()) entries.push_back(path);
      },
      why);
}

bool ImportNote::End(const std::string& path, std::string& why) {
  // OpenLocked would create a missing note just to delete it again.
  if (!std::filesystem::exists(kImportNoteName)) return true;
  return Change(
      [&](std::vector<std::string>& entries) {
        entries.erase(std::remove(entries.begin(), entries.end(), path), entries.end());
      },
      why);
}

// Different spellings of a path give one entry: x/../b.ics and b.ics agree. Symbolic links are not
// resolved. NULs go, as they separate entries.
std::string NotedPath(const std::string& file) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(file, ec);
  if (ec) return file;
  std::string s = p.lexically_normal().string();
  s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
  return s;
}

}  // namespace calvora::interchange
