/*
 * Decides whether a report goes to the printer as raw bytes or as text, and prepares the text
 * form. LanguageOf derives a language from the control strings of the printer definition, and
 * ChoosePrintPlan combines it with what the queue accepts. For a text job, TextOptions turns the
 * layout into job options and PrintText converts the bytes.
 */
#include "reports/print_plan.h"

#include <cstdio>

#include "platform/cp437.h"

namespace calvora {
namespace {

// LanguageOf looks at these codes alone, so a code left out of the list has no say in the
// language.
constexpr PrinterCode kAllCodes[] = {
    PrinterCode::Landscape,   PrinterCode::Portrait,     PrinterCode::SixLpi,  PrinterCode::EightLpi,
    PrinterCode::BoldOn,      PrinterCode::BoldOff,      PrinterCode::UnderlineOn,
    PrinterCode::UnderlineOff, PrinterCode::Pitch10,     PrinterCode::Pitch12, PrinterCode::Pitch16,
};

// PCL escapes are ESC followed by a parameterised-command group character.
bool HasPclEscape(const std::string& code) {
  // Comparing i + 1 with the size keeps the look-ahead inside the string and also handles an empty
  // one. ESC P gives false, ESC & gives true.
  for (size_t i = 0; i + 1 < code.size(); ++i) {
    if (code[i] != '\x1b') continue;
    const char c = code[i + 1];
    if (c == '&' || c == '(' || c == ')' || c == '*') return true;
  }
  return false;
}

std::string Number(double value) {
  char buf[32];
  // %g drops trailing zeros, so 10.0 becomes "10" and 16.66 stays "16.66".
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

}  // namespace

PrinterLanguage LanguageOf(const PrinterDefinition& printer) {
  bool any = false;
  for (PrinterCode which : kAllCodes) {
    const std::string code = printer.Code(which);
    // One PCL escape settles the answer at once. ESC/P can be returned only after the last code,
    // since a later string may still hold a PCL escape.
    if (HasPclEscape(code)) return PrinterLanguage::Pcl;
    any = any || !code.empty();
  }
  return any ? PrinterLanguage::EscP : PrinterLanguage::None;
}

std::string_view LanguageName(PrinterLanguage language) {
  switch (language) {
    case PrinterLanguage::Pcl: return "PCL";
    case PrinterLanguage::EscP: return "ESC/P";
    case PrinterLanguage::None: break;
  }
  return "no printer language";
}

std::string_view LanguageFormat(PrinterLanguage language) {
  switch (language) {
    case PrinterLanguage::Pcl: return "application/vnd.hp-pcl";
    case PrinterLanguage::EscP: return "application/vnd.epson.escp";
    case PrinterLanguage::None: break;
  }
  return "";
}

PrintPlan ChoosePrintPlan(PrinterLanguage language, bool raw_queue, bool format_listed) {
  const std::string name(LanguageName(language));
  // This test comes first, so a definition without codes gives text even on a raw queue. After it,
  // a raw queue wins over a listed format.
  if (language == PrinterLanguage::None)
    return {false, std::string(kTextFormat), "the printer definition has no printer codes"};
  if (raw_queue) return {true, std::string(kRawFormat), "the queue is raw"};
  if (format_listed) return {true, std::string(LanguageFormat(language)), "the queue takes " + name};
  return {false, std::string(kTextFormat), "the queue does not take " + name};
}

PrintOptions TextOptions(const ReportLayout& layout) {
  return {{"cpi", Number(layout.cpi)},
          {"lpi", std::to_string(layout.lpi)},
          {"orientation-requested", layout.landscape ? "4" : "3"}};
}

// Expects a report without control strings: the ESC byte is dropped, but the printable characters
// after it would stay in the text.
std::string PrintText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 8);
  for (size_t i = 0; i < cp437.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the range tests below
    // without this cast.
    const auto b = static_cast<uint8_t>(cp437[i]);
    if (b == '\r' && i + 1 < cp437.size() && cp437[i + 1] == '\n') continue;
    if (b == '\n' || b == '\f' || b == '\t' || (b >= 0x20 && b < 0x7F))
      out += static_cast<char>(b);
    else if (b >= 0x80)
      appendUtf8(out, cp437ToUnicode(b));
    // Other control bytes carry no text.
  }
  return out;
}

}  // namespace calvora
