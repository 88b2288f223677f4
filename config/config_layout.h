// Byte layout of the configuration block: the printer definition and start-up
// parameters carried as initialised data inside the planner's executable and
// rewritten there, in place, by the setup program. Texts are a length byte
// then the declared number of characters (bytes beyond the length carry no
// meaning); integers are little-endian; reals are 6-byte reals.
//
// | offset | size | field            | meaning                                  |
// |--------|------|------------------|------------------------------------------|
// |   0    |  17  | identification   | length 16, "Printer Codes" + 3 blanks    |
// |  17    |   4  | Reserved1        | carried through unchanged                |
// |  21    |  31  | PrinterName      | text, at most 30                         |
// |  52    |  41  | LandscapeCode    | control text, at most 40; empty: none    |
// |  93    |  41  | PortraitCode     | control text                             |
// | 134    |   6  | PaperWidth       | inches, 6-byte real                      |
// | 140    |   6  | PaperLength      | inches, 6-byte real                      |
// | 146    |  41  | SixLpiCode       | control text                             |
// | 187    |  41  | EightLpiCode     | control text                             |
// | 228    |   2  | Columns10Cpi     | signed 16-bit, portrait columns at 10 cpi|
// | 230    |   2  | Columns12Cpi     | signed 16-bit, at 12 cpi                 |
// | 232    |   2  | Columns16Cpi     | signed 16-bit, at 16.66 cpi              |
// | 234    |  41  | BoldOnCode       | control text                             |
// | 275    |  41  | BoldOffCode      | control text                             |
// | 316    |  41  | UnderlineOnCode  | control text                             |
// | 357    |  41  | UnderlineOffCode | control text                             |
// | 398    |  41  | Pitch10Code      | control text                             |
// | 439    |  41  | Pitch12Code      | control text                             |
// | 480    |  41  | Pitch16Code      | control text                             |
// | 521    |   1  | Reserved2        | carried through unchanged                |
// | 522    |   1  | PrinterCodesOn   | 0 or 1: reports send control texts       |
// | 523    |   4  | DayStartTime     | signed 32-bit seconds since midnight     |
// | 527    |   4  | DayEndTime       | signed 32-bit seconds since midnight     |
// | 531    |   2  | HotKey           | low byte scan code, high byte shift state|
// | 533    |  65  | SwapDirectory    | text, at most 64; a plain prefix         |
//
// Bytes 17..520 are the printer definition (also its stream form), 521..597
// the other parameters, 17..597 the body the setup program reads and writes.
#pragma once
#include <cstddef>

namespace calvora::config_layout {

// A text field: length byte at `offset`, then `max` characters.
struct TextLayout {
  size_t offset;
  size_t max;
  constexpr size_t end() const { return offset + 1 + max; }
};

inline constexpr size_t kIdentificationSize = 17;
inline constexpr size_t kReserved1 = 17;
inline constexpr size_t kReserved1Size = 4;
inline constexpr TextLayout kPrinterName{21, 30};
inline constexpr TextLayout kLandscapeCode{52, 40};
inline constexpr TextLayout kPortraitCode{93, 40};
inline constexpr size_t kPaperWidth = 134;
inline constexpr size_t kPaperLength = 140;
inline constexpr TextLayout kSixLpiCode{146, 40};
inline constexpr TextLayout kEightLpiCode{187, 40};
inline constexpr size_t kColumns10Cpi = 228;
inline constexpr size_t kColumns12Cpi = 230;
inline constexpr size_t kColumns16Cpi = 232;
inline constexpr TextLayout kBoldOnCode{234, 40};
inline constexpr TextLayout kBoldOffCode{275, 40};
inline constexpr TextLayout kUnderlineOnCode{316, 40};
inline constexpr TextLayout kUnderlineOffCode{357, 40};
inline constexpr TextLayout kPitch10Code{398, 40};
inline constexpr TextLayout kPitch12Code{439, 40};
inline constexpr TextLayout kPitch16Code{480, 40};
inline constexpr size_t kReserved2 = 521;
inline constexpr size_t kPrinterCodesOn = 522;
inline constexpr size_t kDayStartTime = 523;
inline constexpr size_t kDayEndTime = 527;
inline constexpr size_t kHotKey = 531;
inline constexpr TextLayout kSwapDirectory{533, 64};

inline constexpr size_t kBlockSize = 598;
inline constexpr size_t kPrinterDefinitionOffset = 17;
inline constexpr size_t kPrinterDefinitionSize = 504;
inline constexpr size_t kParametersOffset = 521;
inline constexpr size_t kParametersSize = 77;
inline constexpr size_t kBodyOffset = 17;
inline constexpr size_t kBodySize = 581;

static_assert(kReserved1 == kIdentificationSize);
static_assert(kPrinterName.offset == kReserved1 + kReserved1Size);
static_assert(kLandscapeCode.offset == kPrinterName.end());
static_assert(kPortraitCode.offset == kLandscapeCode.end());
static_assert(kPaperWidth == kPortraitCode.end());
static_assert(kPaperLength == kPaperWidth + 6);
static_assert(kSixLpiCode.offset == kPaperLength + 6);
static_assert(kEightLpiCode.offset == kSixLpiCode.end());
static_assert(kColumns10Cpi == kEightLpiCode.end());
static_assert(kBoldOnCode.offset == kColumns16Cpi + 2);
static_assert(kBoldOffCode.offset == kBoldOnCode.end());
static_assert(kUnderlineOnCode.offset == kBoldOffCode.end());
static_assert(kUnderlineOffCode.offset == kUnderlineOnCode.end());
static_assert(kPitch10Code.offset == kUnderlineOffCode.end());
static_assert(kPitch12Code.offset == kPitch10Code.end());
static_assert(kPitch16Code.offset == kPitch12Code.end());
static_assert(kReserved2 == kPitch16Code.end());
static_assert(kSwapDirectory.end() == kBlockSize);
static_assert(kPrinterDefinitionOffset + kPrinterDefinitionSize == kParametersOffset);
static_assert(kParametersOffset + kParametersSize == kBlockSize);
static_assert(kBodyOffset + kBodySize == kBlockSize);

}  // namespace calvora::config_layout
