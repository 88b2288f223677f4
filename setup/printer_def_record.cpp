/*
 * Converts a printer definition between a configuration block and the fixed record of text fields
 * that a dialog edits. PrinterDefRecord writes the texts and TakePrinterDefRecord reads them back
 * at the same offsets. FirstBadNumber belongs between the two, after editing: TakePrinterDefRecord
 * turns a number it cannot read into 0 without saying so. DecimalReal and DecimalInteger settle
 * for both what counts as a number.
 */
#include "setup/printer_def_record.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "config/control_text.h"
#include "datetime/text.h"
#include "datetime/text_field.h"

namespace calvora::setup {

namespace {

using namespace printer_def_record;

std::string Field(const uint8_t* record, size_t offset, size_t max) {
  return GetTextField(record + offset, max);
}

void PutField(uint8_t* record, size_t offset, size_t max, std::string_view text) {
  PutTextField(record + offset, max, text);
}

// The first code lies at 110 and the eleventh, i = 10, at 110 + 10 * 81 = 920.
size_t CodeOffset(size_t i) { return kFirstCode + i * kCodeSize; }

// Sign, digits, one point, an exponent: what a decimal real is written as.
bool LooksDecimal(std::string_view s) {
  if (s.empty()) return false;
  // strtod() would also accept "inf", "nan" and hexadecimal forms such as "0x10"; this filter
  // keeps them out. It checks characters only, so "1e" or "8.5.1" gets through and is refused in
  // DecimalReal.
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-' && c != 'e' &&
        c != 'E') {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<double> DecimalReal(std::string_view text) {
  const std::string s = Trim(text);
  if (!LooksDecimal(s)) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // The whole text must have been used: for "8.5.1" strtod() stops at the second point. ERANGE
  // catches values beyond a double, such as "1e999".
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int16_t> DecimalInteger(std::string_view text) {
  const std::string s = Trim(text);
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // Refuses an empty text or a lone sign. The limit of six digits keeps the value well within a
  // long, so strtol() cannot overflow; leading zeros count, so "000080" is 80 but "0000080" is
  // refused.
  if (i == s.size() || s.size() - i > 6) return std::nullopt;
  for (size_t j = i; j < s.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(s[j]))) return std::nullopt;
  }
  const long v = std::strtol(s.c_str(), nullptr, 10);
  // Six digits can still exceed 16 bits: 40000 is refused here, while -32768 is accepted.
  if (v < INT16_MIN || v > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(v);
}

std::string FirstBadNumber(const uint8_t* record) {
  // The fields are tested in record order and the first failure is named. An empty field fails
  // too, since neither conversion accepts an empty text.
  if (!DecimalReal(Field(record, kPaperWidth, kPaperTextMax))) return "Paper width";
  if (!DecimalReal(Field(record, kPaperLength, kPaperTextMax))) return "Paper length";
  if (!DecimalInteger(Field(record, kColumns10, kColumnsTextMax))) return "Columns at 10 cpi";
  if (!DecimalInteger(Field(record, kColumns12, kColumnsTextMax))) return "Columns at 12 cpi";
  if (!DecimalInteger(Field(record, kColumns16, kColumnsTextMax))) return "Columns at 16.66 cpi";
  return "";
}

std::vector<uint8_t> PrinterDefRecord(const ConfigBlock& block) {
  std::vector<uint8_t> r(kPrinterDefRecordSize, 0);
  PutField(r.data(), kName, kPrinterDefTextMax, block.PrinterName());
  PutField(r.data(), kPaperWidth, kPaperTextMax, RealToText(block.PaperWidth(), 6, 2));
  PutField(r.data(), kPaperLength, kPaperTextMax, RealToText(block.PaperLength(), 6, 2));
  PutField(r.data(), kColumns10, kColumnsTextMax, IntToText(block.Columns10Cpi(), 4));
  PutField(r.data(), kColumns12, kColumnsTextMax, IntToText(block.Columns12Cpi(), 4));
  PutField(r.data(), kColumns16, kColumnsTextMax, IntToText(block.Columns16Cpi(), 4));
  // The position in kAllPrinterCodes decides where a code is stored. TakePrinterDefRecord walks
  // the same array, so both directions agree.
  for (size_t i = 0; i < kAllPrinterCodes.size(); ++i) {
    PutField(r.data(), CodeOffset(i), kPrinterDefTextMax, EncodeControl(block.Code(kAllPrinterCodes[i])));
  }
  return r;
}

void TakePrinterDefRecord(const uint8_t* record, ConfigBlock& block) {
  block.SetPrinterName(Field(record, kName, kPrinterDefTextMax));
  for (size_t i = 0; i < kAllPrinterCodes.size(); ++i) {
    block.SetCode(kAllPrinterCodes[i], DecodeControl(Field(record, CodeOffset(i), kPrinterDefTextMax)));
  }
  // A size the 6-byte real cannot hold is no number either.
  if (!block.SetPaperWidth(DecimalReal(Field(record, kPaperWidth, kPaperTextMax)).value_or(0))) {
    block.SetPaperWidth(0);
  }
  if (!block.SetPaperLength(DecimalReal(Field(record, kPaperLength, kPaperTextMax)).value_or(0))) {
    block.SetPaperLength(0);
  }
  block.SetColumns10Cpi(DecimalInteger(Field(record, kColumns10, kColumnsTextMax)).value_or(0));
  block.SetColumns12Cpi(DecimalInteger(Field(record, kColumns12, kColumnsTextMax)).value_or(0));
  block.SetColumns16Cpi(DecimalInteger(Field(record, kColumns16, kColumnsTextMax)).value_or(0));
}

}  // namespace calvora::setup
