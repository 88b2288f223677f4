// Byte streams under the object streams: a status with error information,
// little-endian codecs and length-byte texts, over memory or a file.
//
// Design notes:
//  1. The first error sticks: once status() is not stOk, reads yield zero
//     bytes (the caller's buffer is zero-filled) and writes do nothing, so a
//     reader may decode a whole record and test the status once at the end.
//  2. A read never allocates more than the bytes that remain in the stream;
//     readText() and readBytes() test the length against remaining().
//  3. The error hook (setErrorHook) runs once, when the first error is set;
//     it is how an application shows "stream error" and ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvora::tui {

// Stream status codes (Stream::status()).
inline constexpr int stOk = 0;
inline constexpr int stError = -1;       // damaged contents (info says what)
inline constexpr int stInitError = -2;   // the file could not be opened or created
inline constexpr int stReadError = -3;   // read past the end, or the file failed
inline constexpr int stWriteError = -4;  // write failed (a full disk), or a text too long
inline constexpr int stGetError = -5;    // an object of an unregistered kind was read
inline constexpr int stPutError = -6;    // an object of an unregistered kind was written

// Error information that is not a DOS error code (those are below 1000).
inline constexpr int siNone = 0;
inline constexpr int siPastEnd = 1001;       // fewer bytes than the data asks for
inline constexpr int siBadCount = 1002;      // a count or length beyond its bound
inline constexpr int siBadReference = 1003;  // a sub-view reference outside its group
inline constexpr int siTextTooLong = 1004;   // a text of more than 255 bytes to write
inline constexpr int siBadValue = 1005;      // a field holds a value its kind cannot have
inline constexpr int siWrongKind = 1006;     // an object of another kind than the field's
inline constexpr int siTooDeep = 1007;       // objects nested deeper than kMaxObjectDepth
inline constexpr int siReadOnly = 1008;      // a write to a stream opened for reading

class Stream {
 public:
  virtual ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int status() const { return status_; }
  int errorInfo() const { return info_; }
  bool ok() const { return status_ == stOk; }
  // Sets the status when it is still stOk (the first error sticks).
  void error(int status, int info);
  // Clears the status; the position is unchanged.
  void reset() {
    status_ = stOk;
    info_ = siNone;
  }
  // Called once with this stream when the first error is set.
  void setErrorHook(std::function<void(const Stream&)> hook) { hook_ = std::move(hook); }

  // Reads exactly n bytes; on a short read sets stReadError/siPastEnd and
  // zero-fills the whole buffer.
  void read(void* buf, size_t n);
  void write(const void* buf, size_t n);
  virtual uint32_t pos() const = 0;
  virtual uint32_t size() const = 0;
  // A position beyond the end is an error (stReadError/siPastEnd).
  void seek(uint32_t position);
  uint32_t remaining() const { return pos() < size() ? size() - pos() : 0; }
  virtual void flush() {}

  uint8_t getU8();
  uint16_t getU16();
  int16_t getI16() { return static_cast<int16_t>(getU16()); }
  uint32_t getU32();
  int32_t getI32() { return static_cast<int32_t>(getU32()); }
  void putU8(uint8_t v) { write(&v, 1); }
  void putU16(uint16_t v);
  void putI16(int16_t v) { putU16(static_cast<uint16_t>(v)); }
  void putU32(uint32_t v);
  void putI32(int32_t v) { putU32(static_cast<uint32_t>(v)); }

  // Text: a length byte, then that many bytes.
  std::string readText();
  // A text longer than 255 bytes is refused: stWriteError/siTextTooLong.
  void writeText(std::string_view text);
  // n raw bytes; n beyond remaining() is an error and allocates nothing.
  std::vector<uint8_t> readBytes(size_t n);

 protected:
  Stream() = default;
  // One transfer; returns the bytes moved. A failure calls error() itself.
  virtual size_t doRead(void* buf, size_t n) = 0;
  virtual size_t doWrite(const void* buf, size_t n) = 0;
  virtual void doSeek(uint32_t position) = 0;

 private:
  int status_ = stOk;
  int info_ = siNone;
  std::function<void(const Stream&)> hook_;
};

// A stream over bytes held in memory; it grows as it is written.
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  explicit MemoryStream(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

  uint32_t pos() const override { return pos_; }
  uint32_t size() const override { return static_cast<uint32_t>(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> takeBytes() {
    pos_ = 0;
    return std::move(bytes_);
  }

 protected:
  size_t doRead(void* buf, size_t n) override;
  size_t doWrite(const void* buf, size_t n) override;
  void doSeek(uint32_t position) override { pos_ = position; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t pos_ = 0;
};

}  // namespace calvora::tui
