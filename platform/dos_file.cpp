// POSIX file calls behind the DOS file steps of the record store.
//
// errno -> DOS error code (DosErrorFromErrno):
//   | errno                          | DOS | meaning                              |
//   |--------------------------------|-----|--------------------------------------|
//   | ENOENT                         |  2  | file not found                       |
//   | ENOENT, a directory is missing |  3  | path not found (path-aware steps)    |
//   | ENOTDIR                        |  3  | path not found                       |
//   | EMFILE, ENFILE                 |  4  | too many open files                  |
//   | EACCES, EPERM, EROFS, EISDIR   |  5  | access denied                        |
//   | EEXIST, ENOTEMPTY              |  5  | access denied (rename onto a target) |
//   | EBADF                          |  6  | invalid handle                       |
//   | ENOMEM                         |  8  | not enough memory                    |
//   | EXDEV                          | 17  | not the same device                  |
//   | EWOULDBLOCK (lock wait over)   | 32  | sharing violation                    |
//   | ENXIO, ENODEV, ENOMEDIUM       | 21  | drive not ready, after the critical- |
//   |                                |     | error handler answered "fail"        |
//   | anything else                  | 31  | general failure                      |
// A write that meets ENOSPC or EDQUOT is not an error: it reports the bytes it
// wrote (none), as DOS reports a full disk, and the caller sees done < count.
// EINTR is retried. Opening a directory is refused (5), as DOS refuses it;
// opening an existing file refuses anything but a regular file (a FIFO, a
// device) the same way, and never waits for a FIFO's other end.
// The critical-error handler's answer "retry" repeats the call; any other
// answer fails it with 21.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/file_faults.h"

namespace calvora {
namespace {

// Set by a write that found the disk full; see FileDiskFullSeen.
bool& DiskFullSeen() {
  static bool seen = false;
  return seen;
}

}  // namespace

bool FileDiskFullSeen() { return DiskFullSeen(); }
void FileClearDiskFull() { DiskFullSeen() = false; }

namespace {

CriticalErrorHandler g_critical_handler = nullptr;

bool IsCritical(int err) { return err == ENXIO || err == ENODEV || err == ENOMEDIUM; }

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT is 3 when the directory that should hold `path` is missing.
DosError MapForPath(int err, const std::string& path) {
  if (err == ENOENT && !IsDirectory(ParentOf(path))) return kDosPathNotFound;
  return DosErrorFromErrno(err);
}

// Outcome of one underlying call: r >= 0 on success, else err is set.
struct CallResult {
  ssize_t r = 0;
  int err = 0;
};

// Asks the critical-error handler; true when the call should be retried.
bool RetryAfterCritical() {
  const int answer = g_critical_handler ? g_critical_handler(kCriticalDriveNotReady) : kCriticalFail;
  return answer == kCriticalRetry;
}

// Runs `call` as one counted call of `op`: an armed failure replaces it, EINTR
// repeats it, a critical errno goes to the handler (which may ask for a retry).
template <typename Call>
CallResult Run(FileOp op, Call call) {
  for (;;) {
    CallResult res;
    const FaultAction fault = FaultNextCall(op);
    if (fault.kind == FaultKind::Fail) {
      res = {-1, fault.err};
    } else {
      do {
        res.r = call();
        res.err = res.r < 0 ? errno : 0;
      } while (res.r < 0 && res.err == EINTR);
    }
    if (res.r >= 0 || !IsCritical(res.err) || !RetryAfterCritical()) return res;
  }
}

DosError Finish(const CallResult& res) {
  if (res.r >= 0) return kDosOk;
  if (IsCritical(res.err)) return kDosDriveNotReady;
  return DosErrorFromErrno(res.err);
}

DosError FinishForPath(const CallResult& res, const std::string& path) {
  if (res.r >= 0 || IsCritical(res.err)) return Finish(res);
  return MapForPath(res.err, path);
}

// regular_only: an existing file that is not a regular file is refused; the
// open does not block (a FIFO without a writer) and the handle then blocks
// as usual.
DosError OpenWith(FileOp op, const std::string& path, int flags, int* handle, bool regular_only) {
  *handle = -1;
  const int extra = regular_only ? O_NONBLOCK : 0;
  const CallResult res =
      Run(op, [&] { return static_cast<ssize_t>(::open(path.c_str(), flags | extra | O_CLOEXEC, 0644)); });
  if (res.r < 0) return FinishForPath(res, path);
  struct stat st;
  const int fd = static_cast<int>(res.r);
  const bool stat_ok = ::fstat(fd, &st) == 0;
  if ((stat_ok && S_ISDIR(st.st_mode)) || (regular_only && (!stat_ok || !S_ISREG(st.st_mode)))) {
    ::close(fd);
    return kDosAccessDenied;
  }
  if (extra != 0) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) {
      const int err = errno;
      ::close(fd);
      return DosErrorFromErrno(err);
    }
  }
  *handle = fd;
  return kDosOk;
}

// A write of no bytes cuts the file at the current position, as DOS does.
ssize_t TruncateHere(int handle) {
  const off_t here = ::lseek(handle, 0, SEEK_CUR);
  if (here < 0) return -1;
  return ::ftruncate(handle, here) == 0 ? 0 : -1;
}

// One write with the write faults applied: write(2) at the current position
// when pos < 0, else pwrite(2) at pos. Full disk -> success, fewer bytes.
DosError WriteOnce(int handle, int64_t pos, const void* buf, uint32_t count, uint32_t* done) {
  *done = 0;
  uint32_t want = count;
  const FaultAction fault = FaultNextCall(FileOp::Write);
  if (fault.kind == FaultKind::Crash) _exit(kFaultCrashExit);
  if (fault.kind == FaultKind::ShortWrite || fault.kind == FaultKind::TornCrash) {
    want = std::min(count, fault.bytes);
  }
  CallResult res;
  if (fault.kind == FaultKind::Fail) {
    res = {-1, fault.err};
  } else {
    do {
      if (count == 0) {
        res.r = TruncateHere(handle);
      } else if (want == 0) {
        res.r = 0;
      } else {
        res.r = pos < 0 ? ::write(handle, buf, want) : ::pwrite(handle, buf, want, static_cast<off_t>(pos));
      }
      res.err = res.r < 0 ? errno : 0;
    } while (res.r < 0 && res.err == EINTR);
  }
  if (fault.kind == FaultKind::TornCrash) _exit(kFaultCrashExit);
  if (res.r < 0 && (res.err == ENOSPC || res.err == EDQUOT)) {
    DiskFullSeen() = true;
    return kDosOk;
  }
  if (res.r < 0 && IsCritical(res.err) && RetryAfterCritical()) {
    return WriteOnce(handle, pos, buf, count, done);
  }
  if (res.r >= 0) *done = static_cast<uint32_t>(res.r);
  return Finish(res);
}

// Positioned writes of `count` bytes in pieces of at most `piece_max`, taken
// from `buf` onwards (advance) or each from `buf` itself (a fill pattern);
// stops at the first short piece.
DosError WritePiecesAt(int handle, uint32_t pos, const uint8_t* buf, bool advance, uint32_t count,
                       uint32_t piece_max, uint32_t* done) {
  *done = 0;
  while (*done < count) {
    const uint32_t piece = std::min(count - *done, piece_max);
    uint32_t put = 0;
    const uint8_t* from = advance ? buf + *done : buf;
    if (DosError e = WriteOnce(handle, int64_t{pos} + *done, from, piece, &put)) return e;
    *done += put;
    if (put < piece) {  // disk full
      DiskFullSeen() = true;
      break;
    }
  }
  return kDosOk;
}

}  // namespace

DosError DosErrorFromErrno(int err) {
  switch (err) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosNotEnoughMemory;
    case EXDEV: return kDosNotSameDevice;
    case EWOULDBLOCK: return kDosSharingViolation;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kDosDriveNotReady;
    default: return kDosGeneralFailure;
  }
}

CriticalErrorHandler SetCriticalErrorHandler(CriticalErrorHandler h) {
  const CriticalErrorHandler previous = g_critical_handler;
  g_critical_handler = h;
  return previous;
}

DosError FileCreate(const std::string& path, int* handle) {
  return OpenWith(FileOp::Create, path, O_RDWR | O_CREAT | O_TRUNC, handle, false);
}

DosError FileCreateNew(const std::string& path, int* handle) {
  return OpenWith(FileOp::Create, path, O_RDWR | O_CREAT | O_EXCL, handle, false);
}

DosError FileOpen(const std::string& path, OpenMode mode, int* handle) {
  return OpenWith(FileOp::Open, path, mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY, handle, true);
}

namespace {

// A regular file of this user, one name, no group or other permission bits.
bool PrivateToUs(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
         (st.st_mode & 077) == 0;
}

// Keeps `*handle` only when the file is private to us, else closes it: 5.
DosError KeepPrivate(DosError e, int* handle) {
  if (e != kDosOk || PrivateToUs(*handle)) return e;
  ::close(*handle);
  *handle = -1;
  return kDosAccessDenied;
}

}  // namespace

DosError FileCreatePrivate(const std::string& path, int* handle) {
  *handle = -1;
  const CallResult res = Run(FileOp::Create, [&] {
    return static_cast<ssize_t>(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  });
  if (res.r < 0) return FinishForPath(res, path);
  *handle = static_cast<int>(res.r);
  return KeepPrivate(::fchmod(*handle, 0600) == 0 ? kDosOk : DosErrorFromErrno(errno), handle);
}

DosError FileOpenPrivate(const std::string& path, OpenMode mode, int* handle) {
  const int flags = (mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY) | O_NOFOLLOW;
  return KeepPrivate(OpenWith(FileOp::Open, path, flags, handle, true), handle);
}

DosError FileClose(int handle) {
  const FaultAction fault = FaultNextCall(FileOp::Close);
  if (fault.kind == FaultKind::Fail) return Finish({-1, fault.err});
  // Linux frees the descriptor even when close reports EINTR: never retry it.
  if (::close(handle) == 0 || errno == EINTR) return kDosOk;
  return DosErrorFromErrno(errno);
}

DosError FileDelete(const std::string& path) {
  const CallResult res = Run(FileOp::Delete, [&] { return static_cast<ssize_t>(::unlink(path.c_str())); });
  return FinishForPath(res, path);
}

namespace {

// Rename that never replaces `to`. renameat2 where the file system has it,
// else a hard link and an unlink of the old name.
ssize_t RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  if (::unlink(from.c_str()) != 0) {
    const int err = errno;
    ::unlink(to.c_str());  // leave the old name as it was
    errno = err;
    return -1;
  }
  return 0;
}

}  // namespace

DosError FileRename(const std::string& from, const std::string& to) {
  const CallResult res = Run(FileOp::Rename, [&] { return RenameNoReplace(from, to); });
  if (res.r >= 0 || res.err != ENOENT) return Finish(res);
  const bool dirs_there = IsDirectory(ParentOf(from)) && IsDirectory(ParentOf(to));
  return dirs_there ? kDosFileNotFound : kDosPathNotFound;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

DosError FileReplace(const std::string& from, const std::string& to) {
  const CallResult res =
      Run(FileOp::Rename, [&] { return static_cast<ssize_t>(::rename(from.c_str(), to.c_str())); });
  return FinishForPath(res, to);
}

DosError FileSeek(int handle, uint32_t position) {
  const CallResult res = Run(FileOp::Seek, [&] {
    return static_cast<ssize_t>(::lseek(handle, static_cast<off_t>(position), SEEK_SET));
  });
  return Finish(res);
}

DosError FileSize(int handle, uint32_t* size) {
  *size = 0;
  const CallResult res =
      Run(FileOp::Size, [&] { return static_cast<ssize_t>(::lseek(handle, 0, SEEK_END)); });
  if (res.r < 0) return Finish(res);
  if (res.r > static_cast<ssize_t>(UINT32_MAX)) return kDosSeekError;  // beyond 32-bit positions
  *size = static_cast<uint32_t>(res.r);
  return kDosOk;
}

DosError FileRead(int handle, void* buf, uint32_t count, uint32_t* done) {
  *done = 0;
  const CallResult res = Run(FileOp::Read, [&] { return ::read(handle, buf, count); });
  if (res.r >= 0) *done = static_cast<uint32_t>(res.r);
  return Finish(res);
}

DosError FileWrite(int handle, const void* buf, uint32_t count, uint32_t* done) {
  return WriteOnce(handle, -1, buf, count, done);
}

DosError FileReadAt(int handle, uint32_t pos, void* buf, uint32_t count, uint32_t* done) {
  *done = 0;
  auto* p = static_cast<uint8_t*>(buf);
  while (*done < count) {
    const uint32_t piece = std::min(count - *done, kFileTransferPiece);
    const off_t at = static_cast<off_t>(int64_t{pos} + *done);
    const CallResult res = Run(FileOp::Read, [&] { return ::pread(handle, p + *done, piece, at); });
    if (res.r < 0) return Finish(res);
    *done += static_cast<uint32_t>(res.r);
    if (static_cast<uint32_t>(res.r) < piece) break;  // end of file
  }
  return kDosOk;
}

DosError FileWriteAt(int handle, uint32_t pos, const void* buf, uint32_t count, uint32_t* done) {
  return WritePiecesAt(handle, pos, static_cast<const uint8_t*>(buf), true, count, kFileTransferPiece, done);
}

DosError FileZeroFill(int handle, uint32_t pos, uint32_t count, uint32_t* done) {
  static const uint8_t kZeros[kZeroFillPiece] = {};
  return WritePiecesAt(handle, pos, kZeros, false, count, kZeroFillPiece, done);
}

DosError FileTruncate(int handle, uint32_t size) {
  const CallResult res = Run(
      FileOp::Truncate, [&] { return static_cast<ssize_t>(::ftruncate(handle, static_cast<off_t>(size))); });
  return Finish(res);
}

DosError FileCommit(int handle) {
  const CallResult res = Run(FileOp::Commit, [&] { return static_cast<ssize_t>(::fsync(handle)); });
  return Finish(res);
}

namespace {

LockWaitHook& WaitHook() {
  static LockWaitHook hook;
  return hook;
}

constexpr int kLockPollMs = 10;
constexpr int kLockTellMs = 50;

// The hook, told that the wait ended, when it was told that one began.
struct WaitTold {
  std::string_view path;
  bool told = false;
  ~WaitTold() {
    if (told && WaitHook()) WaitHook()(path, true);
  }
};

}  // namespace

void SetLockWaitHook(LockWaitHook hook) { WaitHook() = std::move(hook); }

DosError FileLock(int handle, bool exclusive, int wait_ms, std::string_view path) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(wait_ms, 0));
  const int how = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  WaitTold wait{path};
  auto next_tell = Clock::now();
  for (;;) {
    if (::flock(handle, how) == 0) return kDosOk;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return DosErrorFromErrno(errno);
    const auto now = Clock::now();
    if (now >= deadline) return kDosSharingViolation;
    if (WaitHook() && now >= next_tell) {
      wait.told = true;
      if (!WaitHook()(path, false)) return kDosSharingViolation;
      next_tell = now + std::chrono::milliseconds(kLockTellMs);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
  }
}

DosError FileUnlock(int handle) {
  while (::flock(handle, LOCK_UN) != 0) {
    if (errno != EINTR) return DosErrorFromErrno(errno);
  }
  return kDosOk;
}

}  // namespace calvora
