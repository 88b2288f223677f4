// The data record of "PrinterDefDialog" (1001 bytes) and its exchange with a
// configuration block. Every field is a text: a length byte, then its
// maximum number of characters.
//
// | Offset | Size | Field          | Filled with                              |
// |--------|------|----------------|------------------------------------------|
// |    0   |  81  | printer name   | PrinterName                              |
// |   81   |   7  | paper width    | inches, 2 decimals, right in 6 ("  8.50") |
// |   88   |   7  | paper length   | the same (" 11.00")                      |
// |   95   |   5  | columns 10 cpi | right in 4 ("  80")                      |
// |  100   |   5  | columns 12 cpi | right in 4                               |
// |  105   |   5  | columns 16.66  | right in 4 (" 132")                      |
// |  110   |  81  | landscape      | each code in its "/027" form, in this    |
// |  191   |  81  | portrait       | order: landscape, portrait, 6 lines,     |
// |  ...   |  81  | ...            | 8 lines, bold on, bold off, underline on,|
// |  920   |  81  | 16.66 pitch    | underline off, 10, 12 and 16.66 pitch    |
//
// Taking the record back: the name cut to 30 characters, every code decoded
// and cut to 40 bytes, the paper sizes read as decimal reals and the column
// counts as decimal integers; a number text that does not convert is 0.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_block.h"

namespace calvora::setup {

inline constexpr size_t kPrinterDefRecordSize = 1001;
inline constexpr size_t kPrinterDefTextMax = 80;
inline constexpr size_t kPaperTextMax = 6;
inline constexpr size_t kColumnsTextMax = 4;

namespace printer_def_record {
inline constexpr size_t kName = 0;
inline constexpr size_t kPaperWidth = 81;
inline constexpr size_t kPaperLength = 88;
inline constexpr size_t kColumns10 = 95;
inline constexpr size_t kColumns12 = 100;
inline constexpr size_t kColumns16 = 105;
inline constexpr size_t kFirstCode = 110;
inline constexpr size_t kCodeSize = 81;
static_assert(kFirstCode + kPrinterCodeCount * kCodeSize == kPrinterDefRecordSize);
}  // namespace printer_def_record

std::vector<uint8_t> PrinterDefRecord(const ConfigBlock& block);
// OUT: block's printer definition (the reserved bytes are kept).
void TakePrinterDefRecord(const uint8_t* record, ConfigBlock& block);

// The name of the first number field whose text is no number ("Paper
// width", "Columns at 10 cpi", ...), or "" when all convert.
std::string FirstBadNumber(const uint8_t* record);

// A decimal number with blanks around it; nullopt when the text is no such
// number (or the integer lies outside 16 bits).
std::optional<double> DecimalReal(std::string_view text);
std::optional<int16_t> DecimalInteger(std::string_view text);

}  // namespace calvora::setup
