// File layer under the record store: every file step the store takes, each
// failure reported as a DOS error code (0 = success) mapped from errno (the
// table is at the top of dos_file.cpp). Handles are POSIX file descriptors.
// Positions and sizes are 32-bit, as the on-disk formats are.
#pragma once
#include <functional>
#include <string_view>
#include <cstdint>
#include <string>

namespace calvora {

using DosError = uint16_t;

// DOS error codes this layer reports.
inline constexpr DosError kDosOk = 0;
inline constexpr DosError kDosInvalidFunction = 1;
inline constexpr DosError kDosFileNotFound = 2;
inline constexpr DosError kDosPathNotFound = 3;
inline constexpr DosError kDosTooManyOpenFiles = 4;
inline constexpr DosError kDosAccessDenied = 5;
inline constexpr DosError kDosInvalidHandle = 6;
inline constexpr DosError kDosNotEnoughMemory = 8;
inline constexpr DosError kDosInvalidData = 13;
inline constexpr DosError kDosNotSameDevice = 17;
inline constexpr DosError kDosWriteProtect = 19;
inline constexpr DosError kDosDriveNotReady = 21;
inline constexpr DosError kDosSeekError = 25;
inline constexpr DosError kDosWriteFault = 29;
inline constexpr DosError kDosReadFault = 30;
inline constexpr DosError kDosGeneralFailure = 31;
inline constexpr DosError kDosSharingViolation = 32;
inline constexpr DosError kDosLockViolation = 33;
inline constexpr DosError kDosDiskFull = 39;
inline constexpr DosError kDosFileExists = 80;
inline constexpr DosError kDosInvalidParameter = 87;

enum class OpenMode : uint8_t { ReadOnly = 0, ReadWrite = 2 };

// Largest single transfer; longer reads/writes at a position go in pieces.
inline constexpr uint32_t kFileTransferPiece = 65520;
// Zero fill writes pieces of this size.
inline constexpr uint32_t kZeroFillPiece = 1024;

// Creates or truncates `path`, opened read-write, mode 0644. OUT: handle.
DosError FileCreate(const std::string& path, int* handle);
// Creates `path`, which must not exist yet (else 5), opened read-write,
// mode 0644. OUT: handle.
DosError FileCreateNew(const std::string& path, int* handle);
// Opens an existing regular file without ever blocking; a directory, FIFO or
// device is refused with 5 (access denied). OUT: handle.
DosError FileOpen(const std::string& path, OpenMode mode, int* handle);
// For files of this user alone (swap files in a directory others may
// write to). Creates `path`, which must not exist yet and is never a link
// followed, mode 0600; counted as a create. OUT: handle.
DosError FileCreatePrivate(const std::string& path, int* handle);
// Opens an existing regular file of this user with one name and no group or
// other permission bits, never through a link; anything else is refused with
// 5 (access denied). Counted as an open. OUT: handle.
DosError FileOpenPrivate(const std::string& path, OpenMode mode, int* handle);
DosError FileClose(int handle);
DosError FileDelete(const std::string& path);
// Renames; refuses an existing target with 5 (access denied), as DOS does.
DosError FileRename(const std::string& from, const std::string& to);
// Renames over an existing target in one step (the target is either the old
// file or the new one, never missing); counted as a rename.
DosError FileReplace(const std::string& from, const std::string& to);
bool FileExists(const std::string& path);
// Sets the position to `position` bytes from the start.
DosError FileSeek(int handle, uint32_t position);
// OUT: size of the file; also leaves the position at the end.
DosError FileSize(int handle, uint32_t* size);
// One transfer at the current position; a short read is not an error here.
// OUT: done = bytes read.
DosError FileRead(int handle, void* buf, uint32_t count, uint32_t* done);
// One transfer at the current position. A count of 0 cuts the file at the
// current position, as DOS does. OUT: done = bytes written.
DosError FileWrite(int handle, const void* buf, uint32_t count, uint32_t* done);
// The transfers at a position below take no seek and leave the current
// position where it was: each piece is one positioned call (pread/pwrite).
// Reads in pieces of kFileTransferPiece; stops at end of file.
// OUT: done = bytes read in total.
DosError FileReadAt(int handle, uint32_t pos, void* buf, uint32_t count, uint32_t* done);
// Writes in pieces of kFileTransferPiece; stops at the first short piece.
// OUT: done = bytes written in total.
DosError FileWriteAt(int handle, uint32_t pos, const void* buf, uint32_t count, uint32_t* done);
// Writes `count` zero bytes from `pos` in pieces of kZeroFillPiece.
// OUT: done = bytes written in total.
DosError FileZeroFill(int handle, uint32_t pos, uint32_t count, uint32_t* done);
// Cuts (or extends with zeros) the file to `size` bytes; the position stays.
DosError FileTruncate(int handle, uint32_t size);
// Forces the file's data to the disk (fsync).
DosError FileCommit(int handle);

// Advisory whole-file lock (flock): exclusive for changes, shared for reads.
// Waits up to wait_ms for a conflicting lock to go, then fails with 32
// (sharing violation).
DosError FileLock(int handle, bool exclusive, int wait_ms, std::string_view path = {});

// Told while FileLock waits for a lock another program holds on `path`:
// with done false at once and then about every 50 ms (returning false gives
// up: FileLock fails as a sharing violation), and once with done true when
// the wait has ended either way (the result is not looked at). None
// installed: the wait is silent. The hook must not call FileLock.
using LockWaitHook = std::function<bool(std::string_view path, bool done)>;
void SetLockWaitHook(LockWaitHook hook);
DosError FileUnlock(int handle);

// True once a write found the disk full (ENOSPC, EDQUOT, or a write cut
// short), until FileClearDiskFull: so that a failure reported further up as
// another step's can be told to the user as a full disk.
bool FileDiskFullSeen();
void FileClearDiskFull();

// Critical errors: ENXIO/ENODEV/ENOMEDIUM call the installed handler with
// code kCriticalDriveNotReady; the handler's answer kCriticalFail makes the
// call fail with DOS error 21, kCriticalRetry repeats the call, and any other
// answer fails it too. Without a handler the call fails with 21.
inline constexpr int kCriticalDriveNotReady = 2;
inline constexpr int kCriticalIgnore = 0;
inline constexpr int kCriticalRetry = 1;
inline constexpr int kCriticalFail = 3;
using CriticalErrorHandler = int (*)(int code);
// Installs `h` (nullptr: none). Returns the previous handler.
CriticalErrorHandler SetCriticalErrorHandler(CriticalErrorHandler h);

// Maps an errno value to the DOS error code this layer reports for it.
DosError DosErrorFromErrno(int err);

}  // namespace calvora
