// The printer "PRN" where libcups is missing: a pipe to the system's print
// spooler, `lp -o raw` (CUPS), else `lpr -l`, so the report's control strings
// reach the printer untouched; the chosen destination (CupsPrinter::ChosenName)
// goes with -d or -P. The spooler is found on PATH and started without a shell; the
// report bytes are its standard input, its own output is dropped and the
// first line of its errors goes into the failure message.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include "reports/report_sink.h"

namespace calvora {

class SpoolerSink : public ReportSink {
 public:
  // Starts the spooler. Returns nullptr when none is installed or it cannot
  // be started. OUT: reason.
  static std::unique_ptr<SpoolerSink> Start(std::string* reason);
  // The commands Start tries, in turn: "lp -d Q -o raw, else lpr -P Q -l".
  static std::string CommandText();
  ~SpoolerSink() override;

  void Write(std::string_view bytes) override;
  // Ends the input and waits for the spooler; its failure exit is a failure.
  std::string Finish() override;

 private:
  SpoolerSink(int fd, int err_fd, pid_t pid, std::string name)
      : fd_(fd), err_fd_(err_fd), pid_(pid), name_(std::move(name)) {}
  void Send(std::string_view bytes);

  int fd_;      // the spooler's standard input
  int err_fd_;  // its standard error
  pid_t pid_;
  static constexpr size_t kBufferSize = 32768;
  std::string name_;
  std::string buffer_;
  std::string error_;
};

// The full path of `program` on PATH, or the empty text.
std::string FindOnPath(const std::string& program);

}  // namespace calvora
