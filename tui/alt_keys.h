// Alt+letter and Alt+digit key codes: the scan code of the key, character 0.
#pragma once
#include <cstdint>

#include "tui/char_case.h"

namespace calvora::tui {

namespace detail {
inline constexpr const char* kScanRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
inline constexpr uint8_t kScanFirst[] = {0x10, 0x1E, 0x2C};
}  // namespace detail

// The letter (upper case) or digit of an Alt key code; 0 for any other key.
constexpr uint8_t altLetter(uint16_t keyCode) {
  if ((keyCode & 0xFF) != 0) return 0;
  uint8_t scan = static_cast<uint8_t>(keyCode >> 8);
  if (scan >= 0x78 && scan <= 0x80) return static_cast<uint8_t>('1' + (scan - 0x78));
  if (scan == 0x81) return '0';
  for (int r = 0; r < 3; ++r) {
    const char* row = detail::kScanRows[r];
    for (int i = 0; row[i]; ++i) {
      if (scan == detail::kScanFirst[r] + i) return static_cast<uint8_t>(row[i]);
    }
  }
  return 0;
}

// The Alt key code of a letter or digit; 0 when there is none.
constexpr uint16_t altCode(uint8_t ch) {
  ch = upperCase(ch);
  if (ch >= '1' && ch <= '9') return static_cast<uint16_t>((0x78 + (ch - '1')) << 8);
  if (ch == '0') return 0x8100;
  for (int r = 0; r < 3; ++r) {
    const char* row = detail::kScanRows[r];
    for (int i = 0; row[i]; ++i) {
      if (static_cast<uint8_t>(row[i]) == ch) return static_cast<uint16_t>((detail::kScanFirst[r] + i) << 8);
    }
  }
  return 0;
}

}  // namespace calvora::tui
