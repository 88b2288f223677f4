/*
 * Keeps a printer definition as its 504 stored bytes and reads or writes each field in place at
 * its offset. There is no second copy of a value, so what a setter changes is at once in the bytes
 * to be stored, and bytes that no setter touches stay as loaded. A definition is built from the
 * defaults, copied from a configuration block without checks, or loaded from a byte span after its
 * text lengths have been checked.
 */
#include "reports/printer_definition.h"

#include <algorithm>

#include "datetime/real6.h"
#include "datetime/text_field.h"
#include "platform/bytes.h"

namespace calvora {
namespace {

using namespace printer_offsets;

size_t CodeOffset(PrinterCode which) {
  switch (which) {
    case PrinterCode::Landscape: return kLandscapeCode;
    case PrinterCode::Portrait: return kPortraitCode;
    case PrinterCode::SixLpi: return kSixLpiCode;
    case PrinterCode::EightLpi: return kEightLpiCode;
    case PrinterCode::BoldOn: return kBoldOnCode;
    case PrinterCode::BoldOff: return kBoldOffCode;
    case PrinterCode::UnderlineOn: return kUnderlineOnCode;
    case PrinterCode::UnderlineOff: return kUnderlineOffCode;
    case PrinterCode::Pitch10: return kPitch10Code;
    case PrinterCode::Pitch12: return kPitch12Code;
    case PrinterCode::Pitch16: return kPitch16Code;
  }
  // Reached only by a value outside the enumeration. The last code's offset keeps even that access
  // inside the record, since 463 + 41 = 504.
  return kPitch16Code;
}

}  // namespace

PrinterDefinition PrinterDefinition::Defaults() {
  const std::string esc = "\x1b";
  // The record starts as all zeros, so the reserved bytes, which no setter writes, remain zero
  // here.
  PrinterDefinition d;
  d.SetPrinterName("LaserJet II");
  d.SetCode(PrinterCode::Landscape, esc + "&l1O" + esc + "(10U");
  d.SetCode(PrinterCode::Portrait, esc + "&l0O" + esc + "(10U");
  d.SetPaperWidth(8.5);
  d.SetPaperLength(11.0);
  d.SetCode(PrinterCode::SixLpi, esc + "&l6D");
  d.SetCode(PrinterCode::EightLpi, esc + "&l8D");
  d.SetColumns(80, 88, 132);
  d.SetCode(PrinterCode::BoldOn, esc + "(s3B");
  d.SetCode(PrinterCode::BoldOff, esc + "(s0B");
  d.SetCode(PrinterCode::UnderlineOn, esc + "&dD");
  d.SetCode(PrinterCode::UnderlineOff, esc + "&d@");
  d.SetCode(PrinterCode::Pitch10, esc + "(s10H");
  d.SetCode(PrinterCode::Pitch12, esc + "(s12H");
  d.SetCode(PrinterCode::Pitch16, esc + "(s16.66H");
  return d;
}

PrinterDefinition PrinterDefinition::OfBlock(const ConfigBlock& block) {
  // The block and the record each define the size; the copy below relies on the two being equal.
  static_assert(config_layout::kPrinterDefinitionSize == kPrinterDefinitionSize);
  PrinterDefinition d;
  const uint8_t* from = block.data() + config_layout::kPrinterDefinitionOffset;
  std::copy(from, from + kPrinterDefinitionSize, d.bytes_.begin());
  return d;
}

// The size is tested first so that the length bytes can be read within bounds. The copy comes
// after the last check, which leaves the object unchanged on an error. Only text lengths are
// checked: a name length of 31 is refused, while numbers are taken as they are.
PrinterDefinitionError PrinterDefinition::Load(std::span<const uint8_t> bytes) {
  if (bytes.size() < kPrinterDefinitionSize) return PrinterDefinitionError::Truncated;
  if (bytes[kPrinterName] > kNameMax) return PrinterDefinitionError::TextTooLong;
  for (PrinterCode c : kAllPrinterCodes) {
    if (bytes[CodeOffset(c)] > kCodeMax) return PrinterDefinitionError::TextTooLong;
  }
  std::copy(bytes.begin(), bytes.begin() + kPrinterDefinitionSize, bytes_.begin());
  return PrinterDefinitionError::None;
}

// The offset points at the length byte and max counts the characters after it. The name, with
// offset 4 and max 30, thus covers bytes 4 to 34, and the next field starts at 35.
std::string PrinterDefinition::Text(size_t offset, size_t max) const {
  return GetTextField(bytes_.data() + offset, max);
}

void PrinterDefinition::SetText(size_t offset, size_t max, const std::string& text) {
  PutTextField(bytes_.data() + offset, max, text);
}

std::string PrinterDefinition::PrinterName() const { return Text(kPrinterName, kNameMax); }
std::string PrinterDefinition::Code(PrinterCode which) const { return Text(CodeOffset(which), kCodeMax); }
double PrinterDefinition::PaperWidth() const { return Real6ToDouble(bytes_.data() + kPaperWidth); }
double PrinterDefinition::PaperLength() const { return Real6ToDouble(bytes_.data() + kPaperLength); }
int PrinterDefinition::Columns10Cpi() const { return get_i16le(bytes_.data() + kColumns10Cpi); }
int PrinterDefinition::Columns12Cpi() const { return get_i16le(bytes_.data() + kColumns12Cpi); }
int PrinterDefinition::Columns16Cpi() const { return get_i16le(bytes_.data() + kColumns16Cpi); }

void PrinterDefinition::SetPrinterName(const std::string& name) { SetText(kPrinterName, kNameMax, name); }
void PrinterDefinition::SetCode(PrinterCode which, const std::string& code) {
  SetText(CodeOffset(which), kCodeMax, code);
}
void PrinterDefinition::SetPaperWidth(double inches) { DoubleToReal6(inches, bytes_.data() + kPaperWidth); }
void PrinterDefinition::SetPaperLength(double inches) { DoubleToReal6(inches, bytes_.data() + kPaperLength); }
// Each count is stored in 16 bits, so callers must stay within -32768 to 32767; 40000 would read
// back as -25536.
void PrinterDefinition::SetColumns(int columns10, int columns12, int columns16) {
  put_i16le(bytes_.data() + kColumns10Cpi, static_cast<int16_t>(columns10));
  put_i16le(bytes_.data() + kColumns12Cpi, static_cast<int16_t>(columns12));
  put_i16le(bytes_.data() + kColumns16Cpi, static_cast<int16_t>(columns16));
}

}  // namespace calvora
