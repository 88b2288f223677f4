/*
 * Converts four settings of a configuration block to the text fields of a dialog record and back.
 * OtherParmsRecord formats times, hot key and directory into fixed offsets; TakeOtherParmsRecord
 * reads the same offsets and sets the block. The hot key passes through HexWord one way and
 * HotKeyOfText the other, and the two must agree on its width.
 */
#include "setup/other_parms_record.h"

#include <cstdio>
#include <string>

#include "datetime/datetime.h"
#include "datetime/text.h"
#include "datetime/text_field.h"
#include "shell/date_time_lines.h"

namespace calvora::setup {

namespace {

using namespace other_parms_record;

// The zero padding matters: HotKeyOfText weighs digits by position, so 0x080F has to become "080F"
// and not "80F".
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
    // "0c3b" gives the digits 0, 12, 3 and 11: "c" becomes "C", code 67, less 55. The sum 3072 +
    // 48 + 11 is 3131, or 0x0C3B.
    const int digit = c < 'A' ? c - '0' : UpCaseChar(c) - 55;
    value += digit * kWeights[i];
  }
  // Letters past "F" count more than 15, so the sum can exceed 16 bits and the cast keeps the low
  // ones: "Z" is 35 * 4096 = 143360, which becomes 0x3000.
  return static_cast<uint16_t>(value);
}

std::vector<uint8_t> OtherParmsRecord(const ConfigBlock& block) {
  std::vector<uint8_t> r(kOtherParmsRecordSize, 0);
  PutTextField(r.data() + kDayStart, kTimeTextMax, FormatTime(shell::kTimePicture, block.DayStartTime()));
  PutTextField(r.data() + kDayEnd, kTimeTextMax, FormatTime(shell::kTimePicture, block.DayEndTime()));
  PutTextField(r.data() + kHotKey, kHotKeyTextMax, HexWord(block.HotKey()));
  PutTextField(r.data() + kSwapDirectory, kSwapTextMax, block.SwapDirectory());
  return r;
}

void TakeOtherParmsRecord(const uint8_t* record, ConfigBlock& block) {
  const DaySeconds start = ParseTime(shell::kTimePicture, GetTextField(record + kDayStart, kTimeTextMax));
  const DaySeconds end = ParseTime(shell::kTimePicture, GetTextField(record + kDayEnd, kTimeTextMax));
  // Each time is judged by itself, so one that does not parse does not hold back the other.
  if (start != NoTime) block.SetDayStartTime(start);
  if (end != NoTime) block.SetDayEndTime(end);
  block.SetHotKey(HotKeyOfText(GetTextField(record + kHotKey, kHotKeyTextMax)));
  block.SetSwapDirectory(GetTextField(record + kSwapDirectory, kSwapTextMax));
}

}  // namespace calvora::setup
