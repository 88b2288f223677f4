/*
 * Keeps one byte image outside the process's own buffers and trades it for another on request.
 * PrepareSwap stores the first image in an anonymous memory file if asked and if memory allows,
 * else in a file whose directory has passed an ownership check. After it returns Ready, each
 * exchange stores the outgoing image and hands back the kept one; before that, exchange fails.
 * memFd_ tells the two modes apart: 0 or above means memory, -1 means path1_ and path2_ are in
 * use. release, which the destructor also runs, closes or deletes whatever is held.
 */
#include "resident/swap_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "platform/dos_file.h"
#include "resident/install_query.h"

namespace calvora::resident {

namespace {

uint64_t FreeBytes(const std::string& path) {
  // The slash stays in, so "/a/b" is measured at "/a/" and "/b" at "/"; a bare name is measured at
  // ".".
  std::string dir = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (dir.empty()) dir = ".";
  struct statvfs st {};
  // A failed query counts as no space, which PrepareSwap turns into NoRoom.
  if (::statvfs(dir.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

// Without a MemAvailable line the result is 0, so saveToMemory declines and PrepareSwap goes on to
// the files.
uint64_t MemAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  return 0;
}

// The swap files go through the file layer (its errors and its test hook):
// writes and reads in 32 KB pieces, a short one is a failure.
bool WriteAllFile(int handle, const uint8_t* p, size_t n) {
  while (n > 0) {
    const uint32_t piece = static_cast<uint32_t>(std::min(n, kSwapPieceSize));
    uint32_t done = 0;
    if (FileWrite(handle, p, piece, &done) != kDosOk || done != piece) return false;  // a full disk
    p += piece;
    n -= piece;
  }
  return true;
}

bool ReadAllFile(int handle, std::vector<uint8_t>& out) {
  uint32_t size = 0;
  if (FileSize(handle, &size) != kDosOk || FileSeek(handle, 0) != kDosOk) return false;
  out.resize(size);
  for (size_t at = 0; at < out.size();) {
    const uint32_t piece = static_cast<uint32_t>(std::min(out.size() - at, kSwapPieceSize));
    uint32_t done = 0;
    if (FileRead(handle, out.data() + at, piece, &done) != kDosOk || done != piece) return false;
    at += piece;
  }
  return true;
}

bool WriteAllFd(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const size_t piece = std::min(n, kSwapPieceSize);
    const ssize_t w = ::write(fd, p, piece);
    // An interrupted call wrote nothing, so the same piece is tried again.
    if (w < 0 && errno == EINTR) continue;
    if (w != static_cast<ssize_t>(piece)) return false;  // a short write is a full disk
    p += piece;
    n -= piece;
  }
  return true;
}

// Sized by fstat and read with pread, which leaves the descriptor's offset where the last write
// put it; exchange has to rewind it before writing.
bool ReadAllFd(int fd, std::vector<uint8_t>& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return false;
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t r =
        ::pread(fd, out.data() + done, std::min(out.size() - done, kSwapPieceSize), static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;  // a short read
    done += static_cast<size_t>(r);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Six letters or digits from the system's random source.
std::string RandomToken() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string token;
  for (int i = 0; i < 6; ++i) token += kChars[random() % (sizeof kChars - 1)];
  return token;
}

// "…QZ_TSR1.$$$" with a token before its extension.
std::string WithToken(const std::string& path, const std::string& token) {
  const size_t dot = path.rfind('.');
  // A dot inside a directory name is no extension: "/t.d/swap" with token "ab12cd" becomes
  // "/t.d/swap.ab12cd", while "/t/swap.x" becomes "/t/swap-ab12cd.x". With no slash, npos + 1
  // wraps to 0 and any dot counts.
  if (dot == std::string::npos || dot < path.rfind('/') + 1) return path + "." + token;
  return path.substr(0, dot) + "-" + token + path.substr(dot);
}

}  // namespace

SwapDirectoryKind CheckSwapDirectory(const std::string& dir, std::string* why) {
  struct stat st {};
  // A directory that is not there holds no one else's files: creating the
  // first file fails, as saving does on a missing directory.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return SwapDirectoryKind::Private;
  // The owner can replace files in the directory whatever its mode, so only this user or root is
  // accepted.
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    if (why) *why = "swap directory " + dir + " belongs to another user";
    return SwapDirectoryKind::Refused;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return SwapDirectoryKind::Private;
  if (st.st_mode & S_ISVTX) return SwapDirectoryKind::SharedSticky;
  if (why) *why = "swap directory " + dir + " is writable by other users and not sticky";
  return SwapDirectoryKind::Refused;
}

// A drive prefix is mapped below the private runtime directory: "C:\tmp\" becomes that directory
// plus "/tmp/". The file names are appended as they are, so the argument must end in its own
// separator. Without a runtime directory both paths come back empty, and PrepareSwap answers such
// paths with NoRoom.
std::pair<std::string, std::string> SwapFilePaths(const std::string& swapDirectory) {
  std::string prefix = swapDirectory;
  if (prefix.size() >= 2 && prefix[1] == ':' && std::isalpha(static_cast<unsigned char>(prefix[0]))) {
    const std::string dir = PrivateRuntimeDir();
    if (dir.empty()) return {};
    std::string rest = prefix.substr(2);
    for (char& ch : rest) {
      if (ch == '\\') ch = '/';
    }
    if (rest.empty() || rest[0] != '/') rest.insert(rest.begin(), '/');
    prefix = dir + rest;
  }
  return {prefix + kSwapFile1, prefix + kSwapFile2};
}

SwapImage::SwapImage() : freeSpace(FreeBytes), memoryAvailable(MemAvailable) {}

SwapImage::~SwapImage() { release(); }

bool SwapImage::saveToMemory(const std::vector<uint8_t>& image) {
  // Rounded up to whole pages: an image one byte longer than a page needs two.
  const size_t pages = (image.size() + kSwapPageSize - 1) / kSwapPageSize;
  if (memoryAvailable() < pages * kSwapPageSize) return false;
  memFd_ = ::memfd_create("calvora-swap", MFD_CLOEXEC);
  if (memFd_ < 0) return false;
  if (!WriteAllFd(memFd_, image.data(), image.size())) {
    ::close(memFd_);
    // Back to -1, or the file mode that follows would be taken for memory by exchange and release.
    memFd_ = -1;
    return false;
  }
  return true;
}

SwapImage::Prepared SwapImage::PrepareSwap(const std::vector<uint8_t>& image, bool useMemory,
                                           const std::string& path1, const std::string& path2) {
  error_.clear();
  if (image.empty()) return Prepared::NoRoom;
  if (useMemory && saveToMemory(image)) {
    active_ = true;
    return Prepared::Ready;
  }
  // Checked after the memory attempt, which needs no paths.
  if (path1.empty() || path2.empty() || path1.size() > kSwapPathMax || path2.size() > kSwapPathMax) {
    return Prepared::NoRoom;
  }
  // exchange writes the outgoing image to path2_ while path1_ still holds the other, so both must
  // fit at once: a 1,000-byte image needs more than 2,000 bytes free.
  if (freeSpace(path1) <= 2 * static_cast<uint64_t>(image.size())) return Prepared::NoRoom;
  const SwapDirectoryKind kind = CheckSwapDirectory(DirectoryOf(path1), &error_);
  if (kind == SwapDirectoryKind::Refused) return Prepared::NoRoom;
  const bool saved = kind == SwapDirectoryKind::SharedSticky ? saveUnique(image, path1, path2)
                                                             : saveFirst(image, path1, path2);
  // An error text means the place was refused, reported as NoRoom; no text means that writing
  // itself failed.
  if (!saved) return error_.empty() ? Prepared::SaveFailed : Prepared::NoRoom;
  active_ = true;
  return Prepared::Ready;
}

// A private directory: the two names as they are. A file left under them by
// an earlier copy of ours goes; anything else there is refused.
bool SwapImage::saveFirst(const std::vector<uint8_t>& image, const std::string& path1,
                          const std::string& path2) {
  for (const std::string& path : {path1, path2}) {
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is refused below and not followed.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      error_ = path + " exists and is not a swap file of this user";
      return false;
    }
    ::unlink(path.c_str());
  }
  // Only path1_ is written now; path2_ is the name exchange uses later.
  path1_ = path1;
  path2_ = path2;
  if (writeFile(path1_, image)) return true;
  ::unlink(path1_.c_str());
  path1_.clear();
  path2_.clear();
  return false;
}

// A directory others may write to but not rename or delete in (sticky):
// fresh names no one else can have taken, created exclusively.
bool SwapImage::saveUnique(const std::vector<uint8_t>& image, const std::string& path1,
                           const std::string& path2) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Both names share a token, and the pair is given up if either is taken. The token adds seven
    // characters, so the length limit is tested again.
    const std::string token = RandomToken();
    const std::string first = WithToken(path1, token), second = WithToken(path2, token);
    if (first.size() > kSwapPathMax || second.size() > kSwapPathMax) {
      error_ = "swap file names under " + DirectoryOf(path1) + " are too long";
      return false;
    }
    struct stat st {};
    if (::lstat(second.c_str(), &st) == 0 || ::lstat(first.c_str(), &st) == 0) continue;
    path1_ = first;
    path2_ = second;
    if (writeFile(path1_, image)) return true;
    ::unlink(path1_.c_str());
    path1_.clear();
    path2_.clear();
    return false;
  }
  error_ = "no free swap file name under " + DirectoryOf(path1);
  return false;
}

// Created here, never opened when it exists: what another user put under
// the name is neither written to nor read back.
bool SwapImage::writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  int handle = -1;
  if (FileCreatePrivate(path, &handle) != kDosOk) return false;
  const bool ok = WriteAllFile(handle, bytes.data(), bytes.size());
  // The close comes first so that the handle is released even after a failed write; an error on
  // closing fails the save too.
  return FileClose(handle) == kDosOk && ok;
}

bool SwapImage::readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  int handle = -1;
  if (FileOpenPrivate(path, OpenMode::ReadOnly, &handle) != kDosOk) return false;
  const bool ok = ReadAllFile(handle, bytes);
  FileClose(handle);
  return ok;
}

// comingIn is assigned last, so a failure leaves it unchanged, and it may be the same vector as
// goingOut.
bool SwapImage::exchange(const std::vector<uint8_t>& goingOut, std::vector<uint8_t>& comingIn) {
  if (!active_) return false;
  if (memFd_ >= 0) {
    std::vector<uint8_t> kept;
    // The kept image is read before the truncation destroys it. Without the rewind, after a
    // 100-byte image the next would start at offset 100, behind a gap of zeros.
    if (!ReadAllFd(memFd_, kept) || ::ftruncate(memFd_, 0) != 0 || ::lseek(memFd_, 0, SEEK_SET) != 0 ||
        !WriteAllFd(memFd_, goingOut.data(), goingOut.size())) {
      return false;
    }
    comingIn = std::move(kept);
    return true;
  }
  if (!writeFile(path2_, goingOut)) return false;
  std::vector<uint8_t> kept;
  if (!readFile(path1_, kept)) return false;
  // By now the old image is in `kept` and the new one complete in path2_. The rename makes path1_
  // the current image again and frees path2_ for the next exchange.
  if (FileDelete(path1_) != kDosOk) return false;
  if (FileRename(path2_, path1_) != kDosOk) return false;
  comingIn = std::move(kept);
  return true;
}

bool SwapImage::present() const {
  if (!active_) return false;
  if (memFd_ >= 0) return true;
  // Between exchanges the image lies under path1_, so path2_ is not looked at.
  return ::access(path1_.c_str(), F_OK) == 0;
}

void SwapImage::release() {
  if (memFd_ >= 0) ::close(memFd_);
  memFd_ = -1;
  // The two paths are set and cleared together, so one test covers both. path2_ may not exist, and
  // its unlink result is ignored. Clearing everything lets release run again without effect.
  if (!path1_.empty()) {
    ::unlink(path1_.c_str());
    ::unlink(path2_.c_str());
  }
  path1_.clear();
  path2_.clear();
  active_ = false;
}

}  // namespace calvora::resident
