// The data record of "OtherParmsDialog" (94 bytes) and its exchange with a
// configuration block. Texts are a length byte, then their maximum number
// of characters.
//
// | Offset | Size | Field          | Filled with                              |
// |--------|------|----------------|------------------------------------------|
// |    0   |  11  | day start time | DayStartTime as "hh:mm te" ("06:00 am")  |
// |   11   |  11  | day end time   | DayEndTime as "hh:mm te" ("08:00 pm")    |
// |   22   |   7  | hot key        | HotKey, four capital hex digits ("080F") |
// |   29   |  65  | swap directory | SwapDirectory                            |
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_block.h"

namespace calvora::setup {

inline constexpr size_t kOtherParmsRecordSize = 94;
inline constexpr size_t kTimeTextMax = 10;
inline constexpr size_t kHotKeyTextMax = 6;
inline constexpr size_t kSwapTextMax = 64;

namespace other_parms_record {
inline constexpr size_t kDayStart = 0;
inline constexpr size_t kDayEnd = 11;
inline constexpr size_t kHotKey = 22;
inline constexpr size_t kSwapDirectory = 29;
static_assert(kSwapDirectory + 1 + kSwapTextMax == kOtherParmsRecordSize);
}  // namespace other_parms_record

std::vector<uint8_t> OtherParmsRecord(const ConfigBlock& block);
// OUT: block's times, hot key and swap directory. A time that does not
// parse (the dialog's time lines refuse one) leaves that time as it was.
void TakeOtherParmsRecord(const uint8_t* record, ConfigBlock& block);

// Scan codes 1 to 88 can be hot keys; the shift state is the low four bits
// (right Shift 1, left Shift 2, Ctrl 4, Alt 8).
inline constexpr uint8_t kMaxHotKeyScan = 88;
inline constexpr uint8_t kShiftStateCtrl = 4;
inline constexpr uint8_t kShiftStateAlt = 8;

// What is wrong with a record the user confirmed, or "": a hot key that is
// not four hexadecimal digits, whose scan code is 0 or above 88, whose shift
// state has bits above the four or neither Alt nor Ctrl (the key could no
// longer be typed), or that no terminal sends; a day start later than the
// day end.
std::string OtherParmsProblem(const uint8_t* record);

// The hot key text read by position: the first four characters weigh 4096,
// 256, 16 and 1 (missing ones count 0, further ones are ignored); a
// character below "A" counts its code minus that of "0", any other is taken
// as a capital and counts its code minus 55. "080f" is 0x080F, "80F" 0x80F0.
uint16_t HotKeyOfText(std::string_view text);

}  // namespace calvora::setup
