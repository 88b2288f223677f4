// A report file: created or truncated, written through the file layer in
// buffered pieces. A short write is a full disk.
#pragma once
#include <memory>
#include <string>

#include "reports/report_sink.h"

namespace calvora {

class FileSink : public ReportSink {
 public:
  // Creates or truncates `path`. Returns nullptr on failure. OUT: reason.
  static std::unique_ptr<FileSink> Create(const std::string& path, std::string* reason);
  ~FileSink() override;

  void Write(std::string_view bytes) override;
  std::string Finish() override;

 private:
  explicit FileSink(int handle) : handle_(handle) {}
  void Flush();

  static constexpr size_t kBufferSize = 32768;
  int handle_;
  std::string buffer_;
  std::string error_;
};

// A short text for a file-layer error code ("path not found", "disk full").
std::string DosErrorText(unsigned code);

}  // namespace calvora
