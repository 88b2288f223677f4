/*
 * Plans a print job on opening and submits it in one piece on finishing. Open finds the queue and
 * settles whether the bytes go raw or as text; the layout and the written bytes are then gathered
 * until Finish needs them. Finish returns an empty string on success and leaves a receipt,
 * otherwise it returns the reason.
 */
#include "reports/cups_sink.h"

namespace calvora {

std::unique_ptr<CupsSink> CupsSink::Open(const PrinterDefinition& printer, bool dry_run, std::string* reason) {
  std::unique_ptr<CupsPrinter> queue = CupsPrinter::Find(CupsPrinter::ChosenName(), reason);
  if (queue == nullptr) return nullptr;
  const PrinterLanguage language = LanguageOf(printer);
  // The queue's formats matter only for a definition with a language on a
  // queue that is not raw.
  const bool listed =
      language != PrinterLanguage::None && !queue->raw_queue() && queue->Accepts(LanguageFormat(language));
  PrintPlan plan = ChoosePrintPlan(language, queue->raw_queue(), listed);
  if (plan.raw && !queue->raw_queue()) plan.format = queue->Format(plan.format);
  return std::unique_ptr<CupsSink>(new CupsSink(std::move(queue), std::move(plan), dry_run));
}

PrintOptions CupsSink::Options() const { return plan_.raw ? PrintOptions{} : TextOptions(layout_); }

std::string CupsSink::DryRunText() const {
  std::string text = "Destination: " + printer_->name() + "\n";
  text += std::string("Way: ") + (plan_.raw ? "raw" : "text") + " (" + plan_.why + "), " + plan_.format + "\n";
  text += "Options:";
  const PrintOptions options = Options();
  if (options.empty()) text += " none";
  for (const auto& [key, value] : options) text += " " + key + "=" + value;
  return text + "\n";
}

std::string CupsSink::Finish() {
  // Tested ahead of the dry run, so an incomplete report leaves no receipt in either mode.
  if (!layout_.complete) return "the report was not finished";
  if (dry_run_) {
    receipt_ = DryRunText();
    return {};
  }
  // Raw bytes go out as gathered; a text job passes through PrintText first.
  const std::string bytes = plan_.raw ? buffer_ : PrintText(buffer_);
  std::string reason;
  const int job = printer_->Submit(layout_.title, plan_.format, Options(), bytes, &reason);
  // Only a positive job number counts as printed.
  if (job <= 0) return reason;
  receipt_ = "Printed on " + printer_->name() + " (job " + std::to_string(job) + ")";
  return {};
}

}  // namespace calvora
