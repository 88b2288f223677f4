/*
 * Writes report text to the sink and works out the line width that centring depends on. The
 * switches for pitch, orientation and spacing change the state at once but only return their
 * control string, which the caller has to write; StartReport writes its codes itself.
 */
#include "reports/report_output.h"

#include <algorithm>
#include <cmath>

namespace calvora {
namespace {

constexpr int kMaxWidth = 255;

int ClampWidth(double w) {
  if (!(w > 0)) return 0;  // also NaN
  // Compared before the cast, because converting a double too large for int is undefined.
  return w >= kMaxWidth ? kMaxWidth : static_cast<int>(w);
}

}  // namespace

std::string LeftField(std::string_view text, int n) {
  size_t width = static_cast<size_t>(std::clamp(n, 0, kMaxWidth));
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string RightField(std::string_view text, int n) {
  size_t width = static_cast<size_t>(std::clamp(n, 0, kMaxWidth));
  if (text.size() >= width) return std::string(text.substr(text.size() - width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

void ReportOutput::StartReport() {
  pitch_ = Pitch::Cpi10;
  landscape_ = false;
  lpi_ = 6;
  page_ = 1;
  if (codes_on_) {
    WriteText(printer_.Code(PrinterCode::Portrait) + printer_.Code(PrinterCode::Pitch10) +
              printer_.Code(PrinterCode::SixLpi));
  }
}

void ReportOutput::WriteLine(std::string_view text) {
  sink_.Write(text);
  sink_.Write("\r\n");
}

int ReportOutput::LineWidth() const {
  int columns = pitch_ == Pitch::Cpi10   ? printer_.Columns10Cpi()
                : pitch_ == Pitch::Cpi12 ? printer_.Columns12Cpi()
                                         : printer_.Columns16Cpi();
  double paper_width = printer_.PaperWidth();
  if (!landscape_ || paper_width == 0) return ClampWidth(columns);
  // With the defaults, 80 * 11 / 8.5 is 103.5 and gives 103.
  return ClampWidth(std::trunc(columns * printer_.PaperLength() / paper_width));
}

std::string ReportOutput::Centred(std::string_view text) const {
  // Signed arithmetic, so a text longer than the line makes p negative and comes back uncut. For
  // 27 characters in 80, p is 26 and the result has 79.
  int p = (LineWidth() - static_cast<int>(text.size())) / 2;
  if (p <= 0) return std::string(text);
  std::string pad(static_cast<size_t>(p), ' ');
  return pad + std::string(text) + pad;
}

std::string ReportOutput::Landscape() {
  // Asks the printer, not CodeText, so plain output refuses landscape in the same cases.
  if (printer_.Code(PrinterCode::Landscape).empty()) return {};
  landscape_ = true;
  return CodeText(PrinterCode::Landscape);
}

std::string ReportOutput::Compressed() {
  pitch_ = Pitch::Cpi16;
  return CodeText(PrinterCode::Pitch16);
}

std::string ReportOutput::EightLines() {
  lpi_ = 8;
  return CodeText(PrinterCode::EightLpi);
}

void ReportOutput::TitleBlock(std::string_view title) {
  // The code stays outside Centred, or its bytes would count as columns.
  WriteLine(BoldOn() + Centred(title));
  WriteLine(BoldOff() + Centred("Page " + PageNumberText()));
  WriteLine("");
}

void ReportOutput::HeadingCell(std::string_view label, bool last) {
  // Underlining ends before the blank, leaving the gap between cells plain.
  std::string cell = UnderlineOn() + std::string(label) + UnderlineOff();
  if (last) {
    WriteLine(cell);
  } else {
    WriteText(cell + " ");
  }
}

}  // namespace calvora
