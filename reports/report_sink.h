// Where report bytes go: a file, the print spooler, or memory (tests, the
// in-program preview). A sink remembers its first failure and reports it when
// the report is finished, so a report never shows success for lost output.
#pragma once
#include <string>
#include <string_view>

namespace calvora {

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // Queues bytes; a failure is remembered and later writes are dropped.
  virtual void Write(std::string_view bytes) = 0;
  // Delivers everything and releases the destination. Returns the empty text
  // when every byte arrived, else the reason it did not. Called once.
  virtual std::string Finish() = 0;
};

// Collects the report in memory.
class StringSink : public ReportSink {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  std::string Finish() override { return {}; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace calvora
