// Code page 437 <-> Unicode. Every text inside the program is CP437, one byte a
// character; the terminal sees UTF-8, or ASCII stand-ins when the locale is
// not UTF-8.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvora {

// The glyph a CP437 byte shows on a PC screen (0x00 shows as a blank; 0x01-0x1F
// and 0x7F are the graphic symbols of the video font).
char32_t cp437ToUnicode(uint8_t ch);

// The CP437 byte for a Unicode character, or nullopt when CP437 lacks it.
// Code points below 0x80 map to themselves.
std::optional<uint8_t> unicodeToCp437(char32_t cp);

// A printable ASCII character standing in for a CP437 byte on a terminal that
// cannot show UTF-8: box drawing as + - |, accented letters as the base letter.
char cp437AsciiStandIn(uint8_t ch);

// Appends the UTF-8 bytes of cp (invalid code points append U+FFFD).
void appendUtf8(std::string& out, char32_t cp);

// A CP437 text as UTF-8 (utf8 true) or ASCII stand-ins (false), for the screen.
std::string cp437ToTerminal(std::string_view cp437, bool utf8);

// A UTF-8 text as CP437; characters CP437 lacks and malformed bytes are dropped.
std::string utf8ToCp437(std::string_view utf8);

}  // namespace calvora
