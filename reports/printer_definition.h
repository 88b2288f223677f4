// The printer definition: the 504-byte record that the configuration block
// carries at offsets 17..520 and that the printer setup's resource file holds
// one of per printer model. Stream kind 344; its stream form is the kind
// number followed by these 504 bytes (written by the stream layer).
//
// Offsets within the record (texts: a length byte, then the maximum number of
// character bytes; integers little-endian):
//
// | Offset | Size | Field            | Meaning                                  |
// |--------|------|------------------|------------------------------------------|
// |   0    |   4  | Reserved1        | carried through unchanged                |
// |   4    |  31  | PrinterName      | text <= 30                               |
// |  35    |  41  | LandscapeCode    | text <= 40; empty: no landscape mode     |
// |  76    |  41  | PortraitCode     | text <= 40                               |
// | 117    |   6  | PaperWidth       | inches, 6-byte real                      |
// | 123    |   6  | PaperLength      | inches, 6-byte real                      |
// | 129    |  41  | SixLpiCode       | text <= 40                               |
// | 170    |  41  | EightLpiCode     | text <= 40                               |
// | 211    |   2  | Columns10Cpi     | signed 16-bit, portrait columns at 10 cpi |
// | 213    |   2  | Columns12Cpi     | signed 16-bit, at 12 cpi                 |
// | 215    |   2  | Columns16Cpi     | signed 16-bit, at 16.66 cpi              |
// | 217    |  41  | BoldOnCode       | text <= 40                               |
// | 258    |  41  | BoldOffCode      | text <= 40                               |
// | 299    |  41  | UnderlineOnCode  | text <= 40                               |
// | 340    |  41  | UnderlineOffCode | text <= 40                               |
// | 381    |  41  | Pitch10Code      | text <= 40                               |
// | 422    |  41  | Pitch12Code      | text <= 40                               |
// | 463    |  41  | Pitch16Code      | text <= 40                               |
//
// Bytes beyond a text's length carry no meaning but are kept, so that a
// load followed by a store gives back the same 504 bytes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "config/config_block.h"

namespace calvora {

inline constexpr size_t kPrinterDefinitionSize = 504;

namespace printer_offsets {
inline constexpr size_t kReserved1 = 0;
inline constexpr size_t kPrinterName = 4;
inline constexpr size_t kLandscapeCode = 35;
inline constexpr size_t kPortraitCode = 76;
inline constexpr size_t kPaperWidth = 117;
inline constexpr size_t kPaperLength = 123;
inline constexpr size_t kSixLpiCode = 129;
inline constexpr size_t kEightLpiCode = 170;
inline constexpr size_t kColumns10Cpi = 211;
inline constexpr size_t kColumns12Cpi = 213;
inline constexpr size_t kColumns16Cpi = 215;
inline constexpr size_t kBoldOnCode = 217;
inline constexpr size_t kBoldOffCode = 258;
inline constexpr size_t kUnderlineOnCode = 299;
inline constexpr size_t kUnderlineOffCode = 340;
inline constexpr size_t kPitch10Code = 381;
inline constexpr size_t kPitch12Code = 422;
inline constexpr size_t kPitch16Code = 463;
inline constexpr size_t kNameMax = 30;
inline constexpr size_t kCodeMax = 40;
static_assert(kPitch16Code + 1 + kCodeMax == kPrinterDefinitionSize);
static_assert(kPaperLength + 6 == kSixLpiCode);
}  // namespace printer_offsets

// Why a stored printer definition was refused.
enum class PrinterDefinitionError : uint8_t {
  None,
  Truncated,    // fewer than 504 bytes
  TextTooLong,  // a length byte above its field's maximum
};

class PrinterDefinition {
 public:
  // The definition of the delivered configuration block (HP PCL, 8.5 x 11 in).
  static PrinterDefinition Defaults();
  // The definition a configuration block carries at its offsets 17..520, as
  // it stands (a damaged length byte reads as its field's maximum).
  static PrinterDefinition OfBlock(const ConfigBlock& block);

  // Load step: takes the first 504 bytes. A damaged record leaves *this
  // unchanged and returns the reason.
  PrinterDefinitionError Load(std::span<const uint8_t> bytes);
  // Store step: the 504 bytes as loaded or changed.
  const std::array<uint8_t, kPrinterDefinitionSize>& bytes() const { return bytes_; }

  std::string PrinterName() const;
  std::string Code(PrinterCode which) const;
  double PaperWidth() const;
  double PaperLength() const;
  int Columns10Cpi() const;
  int Columns12Cpi() const;
  int Columns16Cpi() const;

  void SetPrinterName(const std::string& name);
  void SetCode(PrinterCode which, const std::string& code);
  void SetPaperWidth(double inches);
  void SetPaperLength(double inches);
  void SetColumns(int columns10, int columns12, int columns16);

 private:
  std::string Text(size_t offset, size_t max) const;
  void SetText(size_t offset, size_t max, const std::string& text);

  std::array<uint8_t, kPrinterDefinitionSize> bytes_{};
};

}  // namespace calvora
