/*
 * Carries the day's times, the hot key and the swap directory between a configuration block and
 * the dialog's fixed-size record of text fields. OtherParmsRecord fills the record,
 * OtherParmsProblem judges what the user confirmed, and TakeOtherParmsRecord writes it back.
 * Judging changes nothing and taking back reports nothing, so a caller has to ask for the problem
 * first.
 */
#include "setup/other_parms_record.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "datetime/datetime.h"
#include "datetime/text.h"
#include "datetime/text_field.h"
#include "platform/terminal/key_table.h"
#include "shell/date_time_lines.h"

namespace calvora::setup {

namespace {

using namespace other_parms_record;

std::string HexWord(uint16_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(v));
  return text;
}

}  // namespace

uint16_t HotKeyOfText(std::string_view text) {
  static constexpr int kWeights[4] = {4096, 256, 16, 1};
  int value = 0;
  for (size_t i = 0; i < 4 && i < text.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    // Small letters lie above 'A' too, so 'f' becomes 'F', 70 - 55 = 15. "80F" sums to 8*4096 +
    // 0*256 + 15*16 = 33008, which is 0x80F0: a short text is weighed from the left, not padded.
    const int digit = c < 'A' ? c - '0' : UpCaseChar(c) - 55;
    value += digit * kWeights[i];
  }
  return static_cast<uint16_t>(value);
}

std::vector<uint8_t> OtherParmsRecord(const ConfigBlock& block) {
  // Starting from zeros keeps whatever the fields leave unwritten the same for equal blocks.
  std::vector<uint8_t> r(kOtherParmsRecordSize, 0);
  PutTextField(r.data() + kDayStart, kTimeTextMax, FormatTime(shell::kTimePicture, block.DayStartTime()));
  PutTextField(r.data() + kDayEnd, kTimeTextMax, FormatTime(shell::kTimePicture, block.DayEndTime()));
  PutTextField(r.data() + kHotKey, kHotKeyTextMax, HexWord(block.HotKey()));
  PutTextField(r.data() + kSwapDirectory, kSwapTextMax, block.SwapDirectory());
  return r;
}

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

std::string HotKeyProblem(const std::string& typed) {
  const std::string text = Trim(typed);
  // The length test is also what refuses an empty text, since all_of is true for no characters.
  if (text.size() != 4 || !std::all_of(text.begin(), text.end(), IsHexDigit)) {
    return "Hot key: enter four hexadecimal digits, the shift state and the scan code (080F is Alt+Tab)";
  }
  const uint16_t key = HotKeyOfText(text);
  // 080F splits into scan code 0x0F (15) and shift state 0x08 (Alt).
  const uint8_t scan = static_cast<uint8_t>(key & 0xFF);
  const uint8_t shift = static_cast<uint8_t>(key >> 8);
  // The message gives the limit in hexadecimal, as the user types it: 58 is 88.
  if (scan == 0 || scan > kMaxHotKeyScan)
    return "Hot key: the scan code (the last two digits) must be 01 to 58";
  // Tested before the Alt and Ctrl bits, because 0x18 contains the Alt bit and would pass that
  // test.
  if (shift > 0x0F) return "Hot key: the shift state (the first two digits) must be 00 to 0F";
  if ((shift & (kShiftStateCtrl | kShiftStateAlt)) == 0) {
    return "Hot key: the key needs Alt (08) or Ctrl (04), or it could not be typed in the shell any more";
  }
  // A scan code and shift state can both be in range and still have no key sequence.
  if (keySequences(scan, shift).empty()) return "Hot key: no terminal sends that key";
  return {};
}

}  // namespace

std::string OtherParmsProblem(const uint8_t* record) {
  const std::string hotKey = HotKeyProblem(GetTextField(record + kHotKey, kHotKeyTextMax));
  if (!hotKey.empty()) return hotKey;
  const DaySeconds start = ParseTime(shell::kTimePicture, GetTextField(record + kDayStart, kTimeTextMax));
  const DaySeconds end = ParseTime(shell::kTimePicture, GetTextField(record + kDayEnd, kTimeTextMax));
  // A time that does not parse is left out of the comparison, and equal times pass. 09:00 pm
  // against 08:00 pm is 75600 > 72000 and is refused.
  if (start != NoTime && end != NoTime && start > end) return "The day's start is later than its end";
  return {};
}

void TakeOtherParmsRecord(const uint8_t* record, ConfigBlock& block) {
  const DaySeconds start = ParseTime(shell::kTimePicture, GetTextField(record + kDayStart, kTimeTextMax));
  const DaySeconds end = ParseTime(shell::kTimePicture, GetTextField(record + kDayEnd, kTimeTextMax));
  if (start != NoTime) block.SetDayStartTime(start);
  if (end != NoTime) block.SetDayEndTime(end);
  // Unlike the times, this is stored unconditionally: an empty field sets the hot key to 0.
  block.SetHotKey(HotKeyOfText(GetTextField(record + kHotKey, kHotKeyTextMax)));
  block.SetSwapDirectory(GetTextField(record + kSwapDirectory, kSwapTextMax));
}

}  // namespace calvora::setup
