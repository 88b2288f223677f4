/*
 * Writes report bytes to a file through a memory buffer and keeps the first error as text. Create
 * opens the file, Write collects bytes and Flush passes them on in pieces. Finish writes the rest,
 * closes the file and returns the error, empty on success. Write itself reports nothing, so the
 * caller learns of a full disk from Finish.
 */
#include "reports/file_sink.h"

#include <algorithm>

#include "platform/dos_file.h"

namespace calvora {

std::string DosErrorText(unsigned code) {
  switch (code) {
    case kDosFileNotFound: return "file not found";
    case kDosPathNotFound: return "path not found";
    case kDosTooManyOpenFiles: return "too many open files";
    case kDosAccessDenied: return "access denied";
    case kDosInvalidHandle: return "invalid handle";
    case kDosNotEnoughMemory: return "not enough memory";
    case kDosWriteProtect: return "disk is write-protected";
    case kDosDriveNotReady: return "drive not ready";
    case kDosWriteFault: return "write fault";
    case kDosSharingViolation: return "file in use by another program";
    case kDosDiskFull: return "disk full";
    default: return "DOS error " + std::to_string(code);
  }
}

// On failure the text goes to reason and no object exists; on success reason is left untouched and
// the sink owns the handle.
std::unique_ptr<FileSink> FileSink::Create(const std::string& path, std::string* reason) {
  int handle = -1;
  DosError e = FileCreate(path, &handle);
  if (e != kDosOk) {
    *reason = DosErrorText(e);
    return nullptr;
  }
  return std::unique_ptr<FileSink>(new FileSink(handle));
}

// Closes without flushing: bytes still in the buffer reach the file through Finish, which must be
// called first.
FileSink::~FileSink() {
  if (handle_ >= 0) FileClose(handle_);
}

void FileSink::Write(std::string_view bytes) {
  // After an error further bytes are dropped, so nothing is written behind a gap.
  if (!error_.empty()) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush();
}

void FileSink::Flush() {
  size_t at = 0;
  // Each write takes at most kFileTransferPiece bytes. Fewer bytes written than asked, with no
  // error code, is recorded as a full disk and ends the loop.
  while (error_.empty() && at < buffer_.size()) {
    uint32_t piece = static_cast<uint32_t>(std::min<size_t>(buffer_.size() - at, kFileTransferPiece));
    uint32_t done = 0;
    DosError e = FileWrite(handle_, buffer_.data() + at, piece, &done);
    if (e != kDosOk)
      error_ = DosErrorText(e);
    else if (done < piece)
      error_ = DosErrorText(kDosDiskFull);
    at += done;
  }
  // Cleared after an error as well; the unwritten rest is given up, not retried.
  buffer_.clear();
}

std::string FileSink::Finish() {
  if (handle_ < 0) return error_;
  Flush();
  DosError e = FileClose(handle_);
  // Marks the file as closed, so the destructor does not close it again and a second Finish
  // returns the same result.
  handle_ = -1;
  // A close error is kept if nothing failed before it; otherwise the earlier cause stands.
  if (error_.empty() && e != kDosOk) error_ = DosErrorText(e);
  return error_;
}

}  // namespace calvora
