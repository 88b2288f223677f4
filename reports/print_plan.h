// How a report reaches a CUPS printer. The printer definition's control
// strings are in one printer language; the report goes raw, as its bytes
// stand, only where the queue takes that language (or takes anything
// unfiltered, a raw queue). Everywhere else it goes as UTF-8 text without
// control strings, and CUPS's own filters make the pages from it, told the
// pitch, line spacing and orientation the control strings would have set.
//
// | Definition           | Raw queue | Queue lists the language | Else |
// |----------------------|-----------|--------------------------|------|
// | PCL, ESC/P codes     | raw       | raw                      | text |
// | no codes ("Generic") | text      | text                     | text |
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cups_printer.h"
#include "reports/printer_definition.h"
#include "reports/report_sink.h"

namespace calvora {

enum class PrinterLanguage : uint8_t { None, Pcl, EscP };

// PCL when a control string starts a PCL escape (ESC & ( ) *), ESC/P when
// any other string is set (the Epson and Proprinter sets), None when all
// are empty.
PrinterLanguage LanguageOf(const PrinterDefinition& printer);
// "PCL", "ESC/P", "no printer language".
std::string_view LanguageName(PrinterLanguage language);
// The document format a queue lists for the language ("" for None).
std::string_view LanguageFormat(PrinterLanguage language);

inline constexpr std::string_view kRawFormat = "application/vnd.cups-raw";
inline constexpr std::string_view kTextFormat = "text/plain; charset=utf-8";

struct PrintPlan {
  bool raw = false;
  std::string format;  // kRawFormat, the language's format, or kTextFormat
  std::string why;     // one phrase: "the queue takes PCL"
};

// The table above. `format_listed`: the queue lists LanguageFormat(language).
PrintPlan ChoosePrintPlan(PrinterLanguage language, bool raw_queue, bool format_listed);

// The job options of a text job: cpi, lpi, and orientation-requested (3
// portrait, 4 landscape).
PrintOptions TextOptions(const ReportLayout& layout);

// A plain CP437 report as text for CUPS: UTF-8, LF line ends, form feeds
// kept as page breaks, other control bytes dropped.
std::string PrintText(std::string_view cp437);

}  // namespace calvora
