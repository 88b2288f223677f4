#include "setup/patch_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

namespace calvora::setup {

namespace {

// Pieces of the copy WriteAt makes.
constexpr uint32_t kCopyPiece = 64 * 1024;

// "planner" gives ".", "/planner" gives "/" and "/a/planner" gives "/a".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPrefixFor(const std::string& path) { return "." + BaseOf(path) + ".calvset-"; }

std::string InDirectoryOf(const std::string& path, const std::string& name) {
  const std::string dir = DirectoryOf(path);
  return (dir == "/" ? "" : dir) + "/" + name;
}

std::string TempNameFor(const std::string& path) {
  return InDirectoryOf(path, TempPrefixFor(path) + std::to_string(::getpid()));
}

// The process id a copy's name ends in, or 0 when the rest is not digits.
pid_t CopyOwner(const std::string& name, const std::string& prefix) {
  const std::string digits = name.substr(prefix.size());
  if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return 0;
  return static_cast<pid_t>(std::stol(digits));
}

std::string ReasonOf(DosError e) {
  switch (e) {
    case kDosDiskFull: return "the disk is full; make room and write again.";
    case kDosAccessDenied: return "the file or its directory may not be changed.";
    case kDosFileNotFound:
    case kDosPathNotFound: return "the file is no longer where it was found.";
    default: return "the system reported DOS error " + std::to_string(e) + ".";
  }
}

}  // namespace

std::vector<std::string> RemoveStaleCopies(const std::string& path) {
  std::vector<std::string> removed;
  const std::string prefix = TempPrefixFor(path);
  DIR* dir = ::opendir(DirectoryOf(path).c_str());
  if (!dir) return removed;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    const pid_t pid = CopyOwner(name, prefix);
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
      continue;  // alive, or not ours
    const std::string copy = InDirectoryOf(path, name);
    struct stat st {};
    if (::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (FileDelete(copy) == kDosOk) removed.push_back(copy);
  }
  ::closedir(dir);
  std::sort(removed.begin(), removed.end());
  return removed;
}

timespec TodayAtTimeOf(timespec opened, std::time_t now) {
  const std::time_t at = opened.tv_sec;
  std::tm was{};
  std::tm today{};
  localtime_r(&at, &was);
  localtime_r(&now, &today);
  today.tm_hour = was.tm_hour;
  today.tm_min = was.tm_min;
  today.tm_sec = was.tm_sec;
  // -1 lets mktime work out whether daylight saving applies today, so the clock time stays the
  // same even if the file was stamped in the other half of the year.
  today.tm_isdst = -1;
  return timespec{std::mktime(&today), opened.tv_nsec};
}

PatchFile::PatchFile(uint32_t bufferSize) : bufferSize_(std::max(bufferSize, kMinBufferSize)) {}

// Closes the handle without applying the stamp rule; that is done in WriteAt and Close.
PatchFile::~PatchFile() {
  if (handle_ >= 0) FileClose(handle_);
}

// The first code stays until TakeError fetches it, while the text is always that of the latest
// failure. The result is always false, so callers can return it directly.
bool PatchFile::Fail(uint16_t code, std::string problem) {
  if (error_ == 0) error_ = code;
  problem_ = std::move(problem);
  return false;
}

bool PatchFile::Open(const std::string& name, StampRule rule) {
  name_ = name;
  rule_ = rule;
  problem_.clear();
  try {
    buffer_.assign(bufferSize_, 0);
  } catch (const std::bad_alloc&) {
    return Fail(kDosNotEnoughMemory, "");
  }
  if (DosError e = FileOpen(name, OpenMode::ReadOnly, &handle_); e != kDosOk) {
    return Fail(e, "");
  }
  struct stat st {};
  // Directories, devices and pipes are refused. Here and below the handle is reset to -1, which
  // the other methods take as "not open".
  if (::fstat(handle_, &st) != 0 || !S_ISREG(st.st_mode)) {
    FileClose(handle_);
    handle_ = -1;
    return Fail(kDosAccessDenied, "");
  }
  // Taken before any change, since later stamps are derived from it.
  openedStamp_ = st.st_mtim;
  if (CheckWritable()) return true;
  FileClose(handle_);
  handle_ = -1;
  return false;
}

// A running program's file answers ETXTBSY to a write-access test: it may
// still be replaced, which is all WriteAt does.
bool PatchFile::CheckWritable() {
  struct stat st {};
  // Ownership only picks the advice in the message; the access test decides.
  const bool mine = ::stat(name_.c_str(), &st) == 0 && st.st_uid == ::geteuid();
  if (::access(name_.c_str(), W_OK) != 0 && errno != ETXTBSY) {
    return Fail(kDosAccessDenied,
                mine ? name_ + " is write-protected: make it writable (chmod u+w) and try again."
                     : name_ +
                           " belongs to another user: run calvset as that user, or copy the "
                           "program to a directory of your own and set that copy up.");
  }
  // WriteAt creates a file in the directory and renames it there, so the directory itself must be
  // writable and searchable.
  const std::string dir = DirectoryOf(name_);
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    return Fail(kDosAccessDenied,
                "The directory " + dir + " may not be changed, which a safe rewrite of " + name_ +
                    " needs: run calvset as its owner, or copy the program to a directory of your "
                    "own and set that copy up.");
  }
  return true;
}

bool PatchFile::ReadChunk(int64_t pos, uint32_t count, uint32_t* got) {
  *got = 0;
  if (DosError e = FileReadAt(handle_, static_cast<uint32_t>(pos), buffer_.data(), count, got); e != kDosOk) {
    // Errors after a successful Open carry kPatchErrorBase, which sets them apart from Open's
    // plain DOS codes.
    return Fail(static_cast<uint16_t>(kPatchErrorBase + e), "");
  }
  return true;
}

// Looks only at the first length bytes, as the rest of the buffer may hold older data. Of several
// matches in a chunk the one with the lowest offset is taken.
bool PatchFile::Search(uint32_t length, uint32_t* offset) const {
  if (length < patternSize_) return false;
  const uint8_t* end = buffer_.data() + length;
  const uint8_t* at = std::search(buffer_.data(), end, pattern_, pattern_ + patternSize_);
  if (at == end) return false;
  *offset = static_cast<uint32_t>(at - buffer_.data());
  return true;
}

// Each step back reads the `step` bytes before the previous chunk into the
// buffer's start and keeps the previous chunk's first n bytes right after
// them, so a match across the seam is found. Near the start of the file the
// step shrinks to the bytes left, so the kept bytes always follow on.
bool PatchFile::FindBackward(const uint8_t* pattern, uint32_t n, uint32_t distance) {
  if (handle_ < 0 || n == 0 || n > bufferSize_) return false;
  // Only the pointer is kept, so the pattern must stay in place while the search runs.
  pattern_ = pattern;
  patternSize_ = n;
  uint32_t size = 0;
  if (DosError e = FileSize(handle_, &size); e != kDosOk) {
    return Fail(static_cast<uint16_t>(kPatchErrorBase + e), "");
  }
  const uint32_t step = bufferSize_ - n;
  // Signed 64-bit arithmetic keeps a file shorter than the buffer from wrapping below zero. With
  // 100000 bytes, distance 0, a buffer of 32768 and n = 16, the chunks start at 67232, 34480, 1728
  // and 0.
  int64_t pos = std::max<int64_t>(0, int64_t{size} - distance - bufferSize_);
  uint32_t got = 0;
  uint32_t offset = 0;
  if (!ReadChunk(pos, bufferSize_, &got)) return false;
  bool found = Search(got, &offset);
  while (!found) {
    // The start of the file was searched in vain. No error is set, which tells "not found" from a
    // failed read.
    if (pos == 0) return false;
    // Must come before the read, which overwrites the start of the buffer.
    std::memmove(buffer_.data() + step, buffer_.data(), n);
    const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(step, pos));
    pos -= want;
    if (!ReadChunk(pos, want, &got)) return false;
    // After a short step the kept bytes move down to join the new ones. In the example the last
    // step reads 1728 bytes, so they go from 32752 to 1728.
    if (got < step) std::memmove(buffer_.data() + got, buffer_.data() + step, n);
    if (got > 0) found = Search(got + n, &offset);
  }
  position_ = static_cast<uint32_t>(pos) + offset;
  return true;
}

bool PatchFile::ReadAt(uint32_t pos, void* buf, uint32_t count) {
  if (handle_ < 0) return Fail(kPatchErrorBase + kDosInvalidHandle, "");
  uint32_t got = 0;
  DosError e = FileReadAt(handle_, pos, buf, count, &got);
  // Fewer bytes than asked for is a failure, so a true result means buf is filled completely.
  if (e == kDosOk && got < count) e = kDosReadFault;
  if (e != kDosOk) return Fail(static_cast<uint16_t>(kPatchErrorBase + e), "");
  return true;
}

bool PatchFile::CopyWithPatch(int to, uint32_t pos, const void* buf, uint32_t count) {
  uint32_t size = 0;
  DosError e = FileSize(handle_, &size);
  // The patch must lie inside the file, which never grows. Comparing count with size - pos avoids
  // the overflow that pos + count could have.
  if (e == kDosOk && (pos > size || count > size - pos)) e = kDosSeekError;
  std::vector<uint8_t> piece(kCopyPiece);
  const auto* patch = static_cast<const uint8_t*>(buf);
  for (uint32_t at = 0; e == kDosOk && at < size;) {
    const uint32_t want = std::min(kCopyPiece, size - at);
    uint32_t got = 0;
    e = FileReadAt(handle_, at, piece.data(), want, &got);
    if (e == kDosOk && got < want) e = kDosReadFault;
    if (e != kDosOk) break;
    // The part of [pos, pos+count) that falls in this piece.
    const uint32_t from = std::max(at, pos);
    // A patch may cross pieces: 10 bytes at 65530 put 6 into the first piece, up to 65536, and the
    // other 4, from patch offset 6, into the second.
    const uint32_t until = std::min(at + want, pos + count);
    if (from < until) std::memcpy(piece.data() + (from - at), patch + (from - pos), until - from);
    uint32_t done = 0;
    e = FileWriteAt(to, at, piece.data(), want, &done);
    // A short write without an error code is taken as a full disk.
    if (e == kDosOk && done < want) e = kDosDiskFull;
    at += want;
  }
  if (e != kDosOk) {
    return Fail(static_cast<uint16_t>(kPatchErrorBase + e), "Nothing was changed: " + ReasonOf(e));
  }
  return true;
}

// Mode (and, for the superuser, owner) of the original; the copy on the
// disk; then one rename over the original.
bool PatchFile::ReplaceWith(const std::string& temp, int tempHandle) {
  struct stat st {};
  DosError e = kDosOk;
  if (::fstat(handle_, &st) != 0) e = DosErrorFromErrno(errno);
  // The owner is set before the mode, because changing the owner can clear the set-user-id and
  // set-group-id bits that the mode then restores.
  if (e == kDosOk && ::geteuid() == 0 && ::fchown(tempHandle, st.st_uid, st.st_gid) != 0) {
    e = DosErrorFromErrno(errno);
  }
  if (e == kDosOk && ::fchmod(tempHandle, st.st_mode & 07777) != 0) e = DosErrorFromErrno(errno);
  // The data is committed before the rename, so that the name does not come to stand for a copy
  // that is not yet on the disk.
  if (e == kDosOk) e = FileCommit(tempHandle);
  if (e == kDosOk) e = FileReplace(temp, name_);
  if (e != kDosOk) {
    return Fail(static_cast<uint16_t>(kPatchErrorBase + e), "Nothing was changed: " + ReasonOf(e));
  }
  // The rename itself reaches the disk with the directory.
  const int dir = ::open(DirectoryOf(name_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The original is already replaced at this point, so a directory that cannot be opened is not
  // reported as a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The copy is made from the open file, so it must still be the one at the
// path: a program rebuilt or reinstalled meanwhile is not overwritten with
// the old one.
bool PatchFile::StillAtPath() {
  struct stat open {};
  struct stat there {};
  // Device and inode number together identify a file, so another file under the same name is
  // noticed.
  if (::fstat(handle_, &open) != 0 || ::stat(name_.c_str(), &there) != 0 || open.st_dev != there.st_dev ||
      open.st_ino != there.st_ino) {
    return Fail(kPatchErrorBase + kDosFileNotFound,
                "Nothing was changed: " + name_ +
                    " was replaced or removed since calvset read it; start calvset again.");
  }
  return true;
}

bool PatchFile::WriteAt(uint32_t pos, const void* buf, uint32_t count) {
  problem_.clear();
  if (handle_ < 0) return Fail(kPatchErrorBase + kDosInvalidHandle, "The file is not open.");
  if (!StillAtPath()) return false;
  const std::string temp = TempNameFor(name_);
  int tempHandle = -1;
  DosError e = FileCreateNew(temp, &tempHandle);
  // A leftover with this name is deleted and the creation tried once more; a second failure is
  // reported.
  if (e == kDosAccessDenied && FileExists(temp) && FileDelete(temp) == kDosOk) {
    e = FileCreateNew(temp, &tempHandle);  // left by an earlier run of this process id
  }
  if (e != kDosOk) {
    return Fail(static_cast<uint16_t>(kPatchErrorBase + e), "Nothing was changed: " + ReasonOf(e));
  }
  // On failure the copy is closed and deleted while handle_ still refers to the original, so the
  // caller can try WriteAt again.
  if (!CopyWithPatch(tempHandle, pos, buf, count) || !ReplaceWith(temp, tempHandle)) {
    FileClose(tempHandle);
    FileDelete(temp);
    return false;
  }
  FileClose(handle_);
  // The copy is now the file at the path. Keeping its handle lets StillAtPath accept a further
  // WriteAt and makes later reads see the new bytes.
  handle_ = tempHandle;
  ApplyStampRule();
  return true;
}

// Reading the code clears it, which lets Fail record the next one.
uint16_t PatchFile::TakeError() {
  const uint16_t e = error_;
  error_ = 0;
  return e;
}

// Best effort: a file of another owner keeps the stamp its change gave it.
void PatchFile::ApplyStampRule() {
  // Element 0 is the access time and stays omitted; the rules below set only element 1, the
  // modification time.
  timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  switch (rule_) {
    case StampRule::Restore: times[1] = openedStamp_; break;
    case StampRule::TodayKeepTime: times[1] = TodayAtTimeOf(openedStamp_, std::time(nullptr)); break;
    case StampRule::Leave: return;
  }
  ::utimensat(AT_FDCWD, name_.c_str(), times, 0);
}

uint16_t PatchFile::Close() {
  // Clearing alone would keep the memory; Open allocates the buffer anew.
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (handle_ < 0) return 0;
  ApplyStampRule();
  const DosError e = FileClose(handle_);
  handle_ = -1;
  // The result of closing replaces a code not yet fetched, so callers who need an earlier one call
  // TakeError before Close.
  error_ = e;
  return e;
}

}  // namespace calvora::setup
