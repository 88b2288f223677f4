// A buffered stream on a file, through the platform file layer. File
// failures set the stream status with the DOS error code as information:
// open and create stInitError, reads stReadError, writes stWriteError.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tui/stream.h"

namespace calvora::tui {

enum class FileStreamMode : uint8_t { Create, Read, ReadWrite };

class FileStream : public Stream {
 public:
  static constexpr uint32_t kDefaultBuffer = 4096;

  // Opens (or, with Create, creates or truncates) `path`. A failure leaves the
  // stream closed with status stInitError and the DOS error as information.
  FileStream(const std::string& path, FileStreamMode mode, uint32_t buffer_size = kDefaultBuffer);
  ~FileStream() override;

  bool isOpen() const { return handle_ >= 0; }
  uint32_t pos() const override { return pos_; }
  uint32_t size() const override;
  // Writes the buffered bytes out.
  void flush() override;
  // Flushes and closes; a failure of either sets the status. Idempotent.
  void close();

 protected:
  size_t doRead(void* buf, size_t n) override;
  size_t doWrite(const void* buf, size_t n) override;
  void doSeek(uint32_t position) override { pos_ = position; }

 private:
  size_t readBuffered(uint8_t* out, size_t n);
  bool fill(uint32_t at);

  int handle_ = -1;
  FileStreamMode mode_;
  uint32_t pos_ = 0;
  uint32_t file_size_ = 0;
  std::vector<uint8_t> buf_;
  // Read buffer: file bytes [rstart_, rstart_ + rlen_).
  uint32_t rstart_ = 0;
  uint32_t rlen_ = 0;
  // Write buffer: bytes for [wstart_, wstart_ + wlen_), not yet in the file.
  uint32_t wstart_ = 0;
  uint32_t wlen_ = 0;
};

}  // namespace calvora::tui
