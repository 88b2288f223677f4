// Upper case of a CP437 character, for matching shortcut letters: ASCII
// letters and the accented lower-case letters of codes 128-165 that have a
// capital in the code page.
#pragma once
#include <cstdint>

namespace calvora::tui {

constexpr uint8_t upperCase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  switch (c) {
    case 0x81: return 0x9A;  // u diaeresis
    case 0x82: return 0x90;  // e acute
    case 0x84: return 0x8E;  // a diaeresis
    case 0x86: return 0x8F;  // a ring
    case 0x87: return 0x80;  // c cedilla
    case 0x91: return 0x92;  // ae
    case 0x94: return 0x99;  // o diaeresis
    case 0xA4: return 0xA5;  // n tilde
    default: return c;
  }
}

}  // namespace calvora::tui
