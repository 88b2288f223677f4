/*
 * Converts control texts between raw bytes and the "/027" form; both directions work on single
 * bytes and neither reports an error, since malformed input decodes to code 0.
 */
#include "config/control_text.h"

#include <cstdio>

namespace calvora {

std::string EncodeControl(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/') {
      out += "//";
    } else if (c >= '!' && c <= 'z') {
      out += ch;
    } else {
      // Always three digits, because DecodeControl skips four places after a single "/".
      char code[5];
      std::snprintf(code, sizeof code, "/%03u", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

namespace {

// Value of up to three characters, all digits; 0 for anything else.
unsigned CodeOf(std::string_view digits) {
  if (digits.empty()) return 0;
  unsigned v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  return v;
}

}  // namespace

std::string DecodeControl(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '/') {
      out += text[i++];
    } else if (i + 1 < text.size() && text[i + 1] == '/') {
      out += '/';
      i += 2;
    } else {
      // At a final "/" the substring is empty and gives 0. The step of four may pass the end,
      // which simply ends the loop.
      out += static_cast<char>(CodeOf(text.substr(i + 1, 3)) & 0xFF);
      i += 4;
    }
  }
  return out;
}

}  // namespace calvora
