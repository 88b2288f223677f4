// The output layer every report writes through: the report state (pitch,
// orientation, line spacing, page), the line width that follows from it, the
// printer control strings behind one switch, and the alignment helpers the
// reports build their columns with.
//
// Invariants:
//  1. Every line ends in CR LF; nothing else is added to the report's bytes.
//  2. With printer codes off, no byte of any control string is written; the
//     state still changes, so plain text has the printed layout's widths.
//  3. LineWidth and every field width lie in 0..255.
//
// States: StartReport resets to 10 cpi, portrait, 6 lpi, page 1; Compressed,
// Landscape and EightLines move away from it; nothing moves back.
#pragma once
#include <string>
#include <string_view>

#include "reports/printer_definition.h"
#include "reports/report_sink.h"

namespace calvora {

enum class Pitch : uint8_t { Cpi10, Cpi12, Cpi16 };

// Exactly n characters (n clamped to 0..255): text padded with blanks on the
// right, or cut after its n-th character.
std::string LeftField(std::string_view text, int n);
// Exactly n characters: text padded with blanks on the left, or its last n.
std::string RightField(std::string_view text, int n);

class ReportOutput {
 public:
  // `printer` and `sink` outlive the output.
  ReportOutput(const PrinterDefinition& printer, bool printer_codes_on, ReportSink& sink)
      : printer_(printer), codes_on_(printer_codes_on), sink_(sink) {}

  // Resets the state; with codes on writes the portrait, 10 cpi and 6 lpi codes.
  void StartReport();
  void WriteText(std::string_view text) { sink_.Write(text); }
  void WriteLine(std::string_view text);

  // Columns of the current pitch; in landscape scaled by length / width and
  // truncated. A paper width of 0 keeps the portrait width.
  int LineWidth() const;
  // text with (LineWidth - length) div 2 blanks before and after it.
  std::string Centred(std::string_view text) const;
  std::string PageNumberText() const { return std::to_string(page_); }

  std::string BoldOn() const { return CodeText(PrinterCode::BoldOn); }
  std::string BoldOff() const { return CodeText(PrinterCode::BoldOff); }
  std::string UnderlineOn() const { return CodeText(PrinterCode::UnderlineOn); }
  std::string UnderlineOff() const { return CodeText(PrinterCode::UnderlineOff); }
  // These change the state whether or not codes are on; each returns its
  // code, or the empty text with codes off. Landscape is refused (no change,
  // empty text) when the printer has no landscape code.
  std::string Landscape();
  std::string Compressed();
  std::string EightLines();

  // Bold centred title, the centred page line, an empty line.
  void TitleBlock(std::string_view title);
  // Underlined label and a blank (WriteText); the last cell of a heading line
  // has no blank and ends the line.
  void HeadingCell(std::string_view label, bool last = false);

  bool printer_codes_on() const { return codes_on_; }
  Pitch pitch() const { return pitch_; }
  bool landscape() const { return landscape_; }
  int lines_per_inch() const { return lpi_; }

 private:
  std::string CodeText(PrinterCode which) const { return codes_on_ ? printer_.Code(which) : std::string(); }

  const PrinterDefinition& printer_;
  bool codes_on_;
  ReportSink& sink_;
  Pitch pitch_ = Pitch::Cpi10;
  bool landscape_ = false;
  int lpi_ = 6;
  int page_ = 1;
};

}  // namespace calvora
