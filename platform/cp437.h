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

// Capitals of CP437 codes 128..165, as the code page's country case table
// gives them: a letter whose capital is in the code page maps to it, one
// without (â, è, ÿ, á ...) to the plain ASCII capital; capitals and the
// currency signs map to themselves.
inline constexpr uint8_t kCp437Upper128[38] = {
    0x80, 0x9A, 0x90, 'A',  0x8E, 'A',  0x8F, 0x80,  // Ç ü é â ä à å ç
    'E',  'E',  'E',  'I',  'I',  'I',  0x8E, 0x8F,  // ê ë è ï î ì Ä Å
    0x90, 0x92, 0x92, 'O',  0x99, 'O',  'U',  'U',   // É æ Æ ô ö ò û ù
    'Y',  0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,  // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    'A',  'I',  'O',  'U',  0xA5, 0xA5,              // á í ó ú ñ Ñ
};
static_assert(sizeof(kCp437Upper128) == 165 - 128 + 1);

// The capital of a CP437 character (the one upper-case rule of the program:
// keys, comparisons, shortcut letters); anything else unchanged.
constexpr uint8_t cp437UpperCase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= 128 && c <= 165) return kCp437Upper128[c - 128];
  return c;
}

}  // namespace calvora
