// Where report bytes go: a file, the print spooler, or memory (tests, the
// in-program preview). A sink remembers its first failure and reports it when
// the report is finished, so a report never shows success for lost output.
#pragma once
#include <string>
#include <string_view>

namespace calvora {

// What a sink learns of the report once its body is written: the job's
// title and the page layout the report switched to (pitch in characters per
// inch, orientation, lines per inch); `complete` is false when the report
// stopped early.
struct ReportLayout {
  std::string title;
  double cpi = 10;
  bool landscape = false;
  int lpi = 6;
  bool complete = true;
};

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // Queues bytes; a failure is remembered and later writes are dropped.
  virtual void Write(std::string_view bytes) = 0;
  // Delivers everything and releases the destination. Returns the empty text
  // when every byte arrived, else the reason it did not. Called once.
  virtual std::string Finish() = 0;

  // False when the destination prints text itself: the report is then
  // written without control strings and its layout handed over instead.
  virtual bool TakesPrinterCodes() const { return true; }
  // Told once, after the report's body and before Finish.
  virtual void SetLayout(const ReportLayout&) {}
  // After a Finish without failure: what to tell the user ("Printed on PDF
  // (job 12)"), or the empty text when nothing needs saying.
  virtual std::string Receipt() const { return {}; }
  // How a failed Finish is told: "Report to DEST <LossText>: reason".
  virtual const char* LossText() const { return "is incomplete"; }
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
