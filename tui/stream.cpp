/*
 * Builds typed little-endian reads and writes, short texts and byte blocks on the doRead(),
 * doWrite() and doSeek() of a concrete stream. The first error sticks: later writes and seeks do
 * nothing and reads give zeros, so a caller can read several fields and check ok() once at the
 * end. MemoryStream is the concrete stream over a growing byte vector.
 */
#include "tui/stream.h"

#include <cstring>
#include <limits>

#include "platform/bytes.h"

namespace calvora::tui {

void Stream::error(int status, int info) {
  // Only the first error is recorded and reported to the hook; later ones are mostly its
  // consequences.
  if (status_ != stOk || status == stOk) return;
  status_ = status;
  info_ = info;
  if (hook_) hook_(*this);
}

void Stream::read(void* buf, size_t n) {
  auto* out = static_cast<uint8_t*>(buf);
  size_t got = 0;
  if (ok() && n > 0) got = doRead(out, n);
  if (got < n) {
    // The whole buffer is cleared, including bytes that did arrive, so no caller sees a partial
    // value.
    std::memset(out, 0, n);
    error(stReadError, siPastEnd);
  }
}

void Stream::write(const void* buf, size_t n) {
  if (!ok() || n == 0) return;
  if (doWrite(buf, n) < n) error(stWriteError, siNone);
}

void Stream::seek(uint32_t position) {
  if (!ok()) return;
  flush();
  // A position equal to the size is allowed, for appending.
  if (position > size()) {
    error(stReadError, siPastEnd);
    return;
  }
  doSeek(position);
}

uint8_t Stream::getU8() {
  uint8_t v = 0;
  read(&v, 1);
  return v;
}

uint16_t Stream::getU16() {
  uint8_t b[2];
  read(b, 2);
  return get_u16le(b);
}

uint32_t Stream::getU32() {
  uint8_t b[4];
  read(b, 4);
  return get_u32le(b);
}

void Stream::putU16(uint16_t v) {
  uint8_t b[2];
  put_u16le(b, v);
  write(b, 2);
}

void Stream::putU32(uint32_t v) {
  uint8_t b[4];
  put_u32le(b, v);
  write(b, 4);
}

std::string Stream::readText() {
  size_t len = getU8();
  if (!ok()) return {};
  // Checked before the string is allocated and read.
  if (len > remaining()) {
    error(stReadError, siPastEnd);
    return {};
  }
  std::string text(len, '\0');
  read(text.data(), len);
  return ok() ? text : std::string();
}

void Stream::writeText(std::string_view text) {
  // The length is stored in one byte. A longer text is refused before anything is written.
  if (text.size() > 255) {
    error(stWriteError, siTextTooLong);
    return;
  }
  putU8(static_cast<uint8_t>(text.size()));
  write(text.data(), text.size());
}

std::vector<uint8_t> Stream::readBytes(size_t n) {
  if (!ok()) return {};
  // Keeps a wrong count in damaged data from causing a huge allocation.
  if (n > remaining()) {
    error(stReadError, siPastEnd);
    return {};
  }
  std::vector<uint8_t> bytes(n);
  read(bytes.data(), n);
  return bytes;
}

size_t MemoryStream::doRead(void* buf, size_t n) {
  // Cannot wrap, as seek() refuses positions beyond the size and reads stop at the end.
  size_t avail = bytes_.size() - pos_;
  size_t take = n < avail ? n : avail;
  if (take > 0) std::memcpy(buf, bytes_.data() + pos_, take);
  pos_ += static_cast<uint32_t>(take);
  return take;
}

size_t MemoryStream::doWrite(const void* buf, size_t n) {
  constexpr size_t kMax = std::numeric_limits<uint32_t>::max();
  // Written as a subtraction so that the test itself cannot overflow. The 0 makes write() report
  // an error.
  if (n > kMax - pos_) return 0;
  // Writing inside the existing data overwrites it and keeps what follows.
  if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
  std::memcpy(bytes_.data() + pos_, buf, n);
  pos_ += static_cast<uint32_t>(n);
  return n;
}

}  // namespace calvora::tui
