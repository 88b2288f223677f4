/*
 * Folds the letters of each parameter into the flags byte passed in and returns the new value,
 * leaving the StartFlags variable itself untouched.
 */
#include "startup/start_flags.h"

namespace calvora {

uint8_t StartFlags = kStartFlagsAtLoad;

bool IsLongOption(std::string_view param) { return param.starts_with("--"); }

namespace {

// Parameters are the system's bytes (UTF-8 here), so only ASCII letters fold.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

uint8_t BitOf(char letter) {
  switch (letter) {
    case 'M': return StartMono;
    case 'B': return StartBlackWhite;
    case 'V': return StartManyLines;
    case 'C': return StartColor;
    case 'U': return StartUnload;
    case 'R': return StartRestoreDesktop;
    default: return 0;
  }
}

}  // namespace

// The cut comes first, so an X at character 256 is never seen.
uint8_t ApplySwitches(uint8_t flags, std::string_view param) {
  param = param.substr(0, kMaxParameterLength);
  if (param.empty() || (param[0] != '/' && param[0] != '-') || IsLongOption(param)) {
    return flags;
  }
  for (char c : param.substr(1)) {
    const char letter = Upper(c);
    if (letter == 'X') {
      flags = static_cast<uint8_t>(flags & ~StartResident);
    } else {
      // An unknown letter adds 0. No letter yields StartResident, so nothing after an X sets it
      // again: from 0x20, "/XR" and "/RX" both give 0x40.
      flags = static_cast<uint8_t>(flags | BitOf(letter));
    }
  }
  return flags;
}

}  // namespace calvora
