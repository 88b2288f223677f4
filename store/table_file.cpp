/*
 * Wraps the DOS file calls so that a failure ends up as a store code in the status pair and a
 * false result. Results pass through Check, which looks first at a flag the critical error handler
 * may have raised during the call, then at the DOS error, translated by MapDosError according to
 * the step. Separately, unforced_ is raised before anything that may change the file and lowered
 * by a successful Commit, which lets a repeated Commit skip the disk.
 */
#include "store/table_file.h"

#include <sys/stat.h>

#include "store/store_status.h"

namespace calvora::store {
namespace {

// Set by the handler when DOS met "drive not ready"; tested after every call.
bool g_drive_not_ready = false;
CriticalErrorHandler g_previous_handler = nullptr;
bool g_installed = false;

// Failing the call here lets it return to Check, which finds the flag. Other codes go to the
// handler that was installed before, or fail when there was none.
int OnCriticalError(int code) {
  if (code == kCriticalDriveNotReady) {
    g_drive_not_ready = true;
    return kCriticalFail;
  }
  return g_previous_handler ? g_previous_handler(code) : kCriticalFail;
}

}  // namespace

// A second install must do nothing: it would save OnCriticalError as its own predecessor, and any
// other critical error would then recurse without end.
void InstallCriticalHandler() {
  if (g_installed) return;
  g_previous_handler = SetCriticalErrorHandler(&OnCriticalError);
  g_installed = true;
}

void RemoveCriticalHandler() {
  if (!g_installed) return;
  SetCriticalErrorHandler(g_previous_handler);
  g_installed = false;
}

// The same DOS error can give different codes: path not found stays that on Create but becomes
// file not found on Open, Delete and Rename. Drive not ready is the same for all steps.
uint16_t MapDosError(FileStep step, DosError err) {
  if (err == kDosOk) return 0;
  if (err == kDosDriveNotReady) return kErrDriveNotReady;
  switch (step) {
    case FileStep::Create:
      if (err == kDosPathNotFound) return kErrPathNotFound;
      if (err == kDosTooManyOpenFiles) return kErrTooManyFiles;
      return kErrOtherDos;
    case FileStep::Open:
      if (err == kDosFileNotFound || err == kDosPathNotFound) return kErrFileNotFound;
      if (err == kDosTooManyOpenFiles) return kErrTooManyFiles;
      if (err == 12) return kErrInvalidAccess;
      return kErrOtherDos;
    case FileStep::Delete:
      if (err == kDosFileNotFound || err == kDosPathNotFound) return kErrFileNotFound;
      return kErrOtherDos;
    case FileStep::Rename:
      if (err == kDosFileNotFound || err == kDosPathNotFound) return kErrFileNotFound;
      if (err == kDosNotSameDevice) return kErrPathNotFound;
      return kErrOtherDos;
    case FileStep::Other:
      if (err == kDosInvalidHandle) return kErrInvalidHandle;
      return kErrOtherDos;
  }
  return kErrOtherDos;
}

// The flag wins even over kDosOk, and is cleared here so that the next call, perhaps on another
// file, does not report the same event again.
bool TableFile::Check(FileStep step, DosError err) {
  if (g_drive_not_ready) {
    g_drive_not_ready = false;
    return Fail(kErrDriveNotReady);
  }
  if (err == kDosOk) return true;
  return Fail(MapDosError(step, err));
}

bool TableFile::Create() {
  if (path_.size() > kMaxPath) return Fail(kErrPathNotFound);
  unforced_ = true;
  return Check(FileStep::Create, FileCreate(path_, &handle_));
}

bool TableFile::Open(OpenMode mode) {
  if (path_.size() > kMaxPath) return Fail(kErrFileNotFound);
  unforced_ = true;
  return Check(FileStep::Open, FileOpen(path_, mode, &handle_));
}

bool TableFile::Close() {
  if (handle_ < 0) return true;
  const DosError err = FileClose(handle_);
  // Forgotten before the result is judged, so a failed close is not tried again on the same
  // handle.
  handle_ = -1;
  return Check(FileStep::Other, err);
}

bool TableFile::Delete() { return Check(FileStep::Delete, FileDelete(path_)); }

// path_ keeps the old name, so a later Delete, Exists or StillAtPath on this object still looks
// there.
bool TableFile::RenameTo(const std::string& new_path) {
  return Check(FileStep::Rename, FileRename(path_, new_path));
}

bool TableFile::Exists() const { return FileExists(path_); }

bool TableFile::Size(uint32_t& size) { return Check(FileStep::Other, FileSize(handle_, &size)); }

bool TableFile::ReadSomeAt(uint32_t pos, void* buf, uint32_t count, uint32_t& done) {
  done = 0;
  return Check(FileStep::Other, FileReadAt(handle_, pos, buf, count, &done));
}

bool TableFile::ReadAt(uint32_t pos, void* buf, uint32_t count) {
  uint32_t done = 0;
  if (!ReadSomeAt(pos, buf, count, done)) return false;
  // A short read is a success for ReadSomeAt but not here: asking for 8 bytes with 5 left gives
  // done 5 and kErrReadPastEnd.
  return done == count ? true : Fail(kErrReadPastEnd);
}

bool TableFile::WriteAt(uint32_t pos, const void* buf, uint32_t count) {
  unforced_ = true;  // also when it fails: part of it may have been written
  uint32_t done = 0;
  if (!Check(FileStep::Other, FileWriteAt(handle_, pos, buf, count, &done))) return false;
  return done == count ? true : Fail(kErrWriteIncomplete);  // disk full
}

bool TableFile::ZeroFill(uint32_t pos, uint32_t count) {
  unforced_ = true;
  uint32_t done = 0;
  if (!Check(FileStep::Other, FileZeroFill(handle_, pos, count, &done))) return false;
  return done == count ? true : Fail(kErrWriteIncomplete);
}

bool TableFile::Commit() {
  // The handle test sends a closed file on to FileCommit, so that it fails with kErrInvalidHandle
  // instead of passing as already forced.
  if (handle_ >= 0 && !unforced_) return true;
  if (!Check(FileStep::Other, FileCommit(handle_))) return false;
  unforced_ = false;
  return true;
}

bool TableFile::Truncate(uint32_t length) {
  unforced_ = true;
  return Check(FileStep::Other, FileTruncate(handle_, length));
}

bool TableFile::Lock(bool exclusive, int wait_ms) {
  return Check(FileStep::Other, FileLock(handle_, exclusive, wait_ms, path_));
}

// Device and inode together identify a file. After a rename and a new file under the old name, the
// open handle keeps its inode while the path gives another. OpenLockedData then closes and opens
// again, since its lock is on the wrong file.
bool TableFile::StillAtPath() const {
  struct stat by_fd, by_path;
  return handle_ >= 0 && ::fstat(handle_, &by_fd) == 0 && ::stat(path_.c_str(), &by_path) == 0 &&
         by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino;
}

}  // namespace calvora::store
