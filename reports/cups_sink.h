// The printer "PRN" through CUPS: the report is gathered in memory and sent
// as one job when it is finished, raw or as text as the print plan says (a
// report that stopped early is not sent). Success is the job id the server
// gave; the receipt names the queue and the job.
#pragma once
#include <memory>
#include <string>

#include "platform/cups_printer.h"
#include "reports/print_plan.h"
#include "reports/printer_definition.h"
#include "reports/report_sink.h"

namespace calvora {

class CupsSink : public ReportSink {
 public:
  // Finds the chosen destination and plans the job for `printer`. A dry run
  // sends nothing: its receipt tells what would be sent. Returns nullptr when
  // the destination cannot be used. OUT: reason.
  static std::unique_ptr<CupsSink> Open(const PrinterDefinition& printer, bool dry_run, std::string* reason);

  void Write(std::string_view bytes) override { buffer_.append(bytes); }
  std::string Finish() override;
  bool TakesPrinterCodes() const override { return plan_.raw; }
  void SetLayout(const ReportLayout& layout) override { layout_ = layout; }
  std::string Receipt() const override { return receipt_; }
  const char* LossText() const override { return "was not printed"; }

  const PrintPlan& plan() const { return plan_; }
  // The options the job carries (none for a raw job).
  PrintOptions Options() const;

 private:
  CupsSink(std::unique_ptr<CupsPrinter> printer, PrintPlan plan, bool dry_run)
      : printer_(std::move(printer)), plan_(std::move(plan)), dry_run_(dry_run) {}
  std::string DryRunText() const;

  std::unique_ptr<CupsPrinter> printer_;
  PrintPlan plan_;
  bool dry_run_;
  ReportLayout layout_;
  std::string buffer_;
  std::string receipt_;
};

}  // namespace calvora
