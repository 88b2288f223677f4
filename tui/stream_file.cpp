/*
 * Moves bytes between a file and its callers through one buffer that serves both directions. Reads
 * flush pending writes before filling the buffer, and writes first discard the read range, so at
 * most one of rlen_ and wlen_ is nonzero. A seek changes only pos_; the file is touched when the
 * next transfer needs a fill or a flush.
 */
#include "tui/stream_file.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_file.h"

namespace calvora::tui {

// The buffer has at least 16 bytes because with an empty one the loop in doWrite() would never
// advance.
FileStream::FileStream(const std::string& path, FileStreamMode mode, uint32_t buffer_size)
    : mode_(mode), buf_(std::max<uint32_t>(buffer_size, 16)) {
  DosError err =
      mode == FileStreamMode::Create
          ? FileCreate(path, &handle_)
          : FileOpen(path, mode == FileStreamMode::Read ? OpenMode::ReadOnly : OpenMode::ReadWrite, &handle_);
  if (err == kDosOk) err = FileSize(handle_, &file_size_);
  if (err != kDosOk) {
    // The handle can be open here, when the open succeeded but FileSize() failed.
    if (handle_ >= 0) FileClose(handle_);
    handle_ = -1;
    error(stInitError, err);
  }
}

FileStream::~FileStream() { close(); }

uint32_t FileStream::size() const { return std::max(file_size_, wlen_ > 0 ? wstart_ + wlen_ : 0u); }

void FileStream::flush() {
  if (handle_ < 0 || wlen_ == 0) return;
  uint32_t done = 0;
  DosError err = FileWriteAt(handle_, wstart_, buf_.data(), wlen_, &done);
  uint32_t end = wstart_ + done;
  file_size_ = std::max(file_size_, end);
  bool short_write = done < wlen_;
  // The pending bytes are dropped even when the write failed, so a later close() does not try them
  // again.
  wlen_ = 0;
  if (err != kDosOk) {
    error(stWriteError, err);
  } else if (short_write) {
    error(stWriteError, kDosDiskFull);
  }
}

void FileStream::close() {
  if (handle_ < 0) return;
  flush();
  DosError err = FileClose(handle_);
  handle_ = -1;
  if (err != kDosOk) error(stWriteError, err);
}

bool FileStream::fill(uint32_t at) {
  uint32_t done = 0;
  DosError err = FileReadAt(handle_, at, buf_.data(), static_cast<uint32_t>(buf_.size()), &done);
  rstart_ = at;
  rlen_ = done;
  if (err != kDosOk) {
    rlen_ = 0;
    error(stReadError, err);
    return false;
  }
  return done > 0;
}

size_t FileStream::readBuffered(uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n && ok()) {
    // With rstart_ 100 and rlen_ 50, position 120 gives offset 20 and at most 30 bytes; position
    // 150 needs a fill.
    if (pos_ < rstart_ || pos_ >= rstart_ + rlen_) {
      if (!fill(pos_)) break;
    }
    size_t off = pos_ - rstart_;
    size_t take = std::min<size_t>(n - got, rlen_ - off);
    std::memcpy(out + got, buf_.data() + off, take);
    got += take;
    pos_ += static_cast<uint32_t>(take);
  }
  return got;
}

size_t FileStream::doRead(void* buf, size_t n) {
  if (handle_ < 0) {
    error(stReadError, kDosInvalidHandle);
    return 0;
  }
  flush();
  if (!ok()) return 0;
  return readBuffered(static_cast<uint8_t*>(buf), n);
}

size_t FileStream::doWrite(const void* buf, size_t n) {
  if (handle_ < 0 || mode_ == FileStreamMode::Read) {
    error(stWriteError, handle_ < 0 ? kDosInvalidHandle : siReadOnly);
    return 0;
  }
  rlen_ = 0;  // the read buffer may hold bytes this write replaces
  const auto* in = static_cast<const uint8_t*>(buf);
  size_t put = 0;
  while (put < n && ok()) {
    // Pending bytes must be contiguous and fit the buffer. Writing 40 bytes through an empty
    // 16-byte buffer flushes twice and leaves 8 pending.
    if (wlen_ > 0 && (pos_ != wstart_ + wlen_ || wlen_ == buf_.size())) flush();
    if (!ok()) break;
    if (wlen_ == 0) wstart_ = pos_;
    size_t take = std::min(n - put, buf_.size() - wlen_);
    std::memcpy(buf_.data() + wlen_, in + put, take);
    wlen_ += static_cast<uint32_t>(take);
    put += take;
    pos_ += static_cast<uint32_t>(take);
  }
  return ok() ? put : 0;
}

}  // namespace calvora::tui
