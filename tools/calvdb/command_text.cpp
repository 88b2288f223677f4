/*
 * Copies a text byte by byte, replacing whatever may not be shown as it stands.
 */
#include "tools/calvdb/command_text.h"

namespace calvora {

std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      const char* hex = "0123456789ABCDEF";
      // Byte 0x1B gives \x1B: hex[1] for the high four bits, then hex[11] for the low.
      out += c == '\\' ? std::string("\\\\") : std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
  }
  return out;
}

}  // namespace calvora
