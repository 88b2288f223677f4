#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace calvora {
namespace {

// Glyphs of 0x00-0x1F (0x00 is a blank) and 0x7F.
constexpr std::array<char16_t, 32> kLow = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                           0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                           0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                           0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char16_t kDel = 0x2302;

// Indexed by byte - 0x80, so the order is fixed: 0x82 reads entry 2, U+00E9.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Stand-ins for 0x00-0x1F, then 0x7F-0xFF.
constexpr char kAsciiLow[] = " @@*****#o#*****><|!PS_|^v><L-^v";
// Indexed by byte - 0x7F, one more than in kHigh because 0x7F comes first: 0x82 reads entry 3,
// 'e'.
constexpr char kAsciiHigh[] =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?"
    "?!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_||-"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof(kAsciiLow) == 32 + 1);
static_assert(sizeof(kAsciiHigh) == 129 + 1);

// Other code points that look like a CP437 glyph.
constexpr std::pair<char16_t, uint8_t> kAliases[] = {{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA},
                                                     {0x2211, 0xE4}, {0x2208, 0xEE}, {0x2205, 0xED},
                                                     {0x2300, 0xED}, {0x220A, 0xEE}};

using Pair = std::pair<char32_t, uint8_t>;

// Code point -> byte for everything above 0x7F, sorted by code point.
std::vector<Pair> buildReverse() {
  std::vector<Pair> v;
  // Starts at 1 because byte 0 shows as a space, and U+0020 belongs to byte 0x20.
  for (int i = 1; i < 32; ++i) v.emplace_back(kLow[i], static_cast<uint8_t>(i));
  v.emplace_back(kDel, 0x7F);
  for (int i = 0; i < 128; ++i) v.emplace_back(kHigh[i], static_cast<uint8_t>(0x80 + i));
  // Aliases work inwards only: U+03B2 gives 0xE1, but 0xE1 goes out as U+00DF.
  for (auto [cp, b] : kAliases) v.emplace_back(cp, b);
  // unicodeToCp437 does a binary search, which needs this order.
  std::sort(v.begin(), v.end());
  return v;
}

const std::vector<Pair>& reverseTable() {
  // Built once, on first use, and constant afterwards.
  static const std::vector<Pair> table = buildReverse();
  return table;
}

// Length of a UTF-8 sequence from its lead byte, 0 for a byte that cannot lead.
int utf8Length(uint8_t b) {
  if (b < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms, and 0x80 to 0xBF only continue a sequence, so
  // none of them may lead.
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t ch) {
  if (ch < 0x20) return kLow[ch];
  if (ch < 0x7F) return ch;
  if (ch == 0x7F) return kDel;
  return kHigh[ch - 0x80];
}

std::optional<uint8_t> unicodeToCp437(char32_t cp) {
  // Control codes keep their own value, so U+0001 and its glyph U+263A both give byte 1.
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  const auto& t = reverseTable();
  // Byte 0 sorts before any stored byte, so the search lands on the entry for cp itself if there
  // is one.
  auto it = std::lower_bound(t.begin(), t.end(), Pair{cp, 0});
  if (it == t.end() || it->first != cp) return std::nullopt;
  return it->second;
}

char cp437AsciiStandIn(uint8_t ch) {
  if (ch < 0x20) return kAsciiLow[ch];
  if (ch < 0x7F) return static_cast<char>(ch);
  return kAsciiHigh[ch - 0x7F];
}

void appendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF have no valid UTF-8 form. The replacement takes the
  // three-byte branch below.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Example: U+2500 splits into 2, 0x14 and 0, giving E2 94 80.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp437ToTerminal(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    if (utf8)
      appendUtf8(out, cp437ToUnicode(b));
    else
      out += cp437AsciiStandIn(b);
  }
  return out;
}

std::string utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    auto lead = static_cast<uint8_t>(utf8[i]);
    int len = utf8Length(lead);
    // The length check must come before the inner loop, which reads up to utf8[i + len - 1]. A
    // sequence cut off by the end of the text is dropped byte by byte.
    if (len == 0 || i + len > utf8.size()) {
      ++i;
      continue;
    }
    // The shift leaves the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9, which becomes byte 0x82.
    char32_t cp = len == 1 ? lead : lead & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len && ok; ++k) {
      auto c = static_cast<uint8_t>(utf8[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong 3- and 4-byte forms and values past U+10FFFF are malformed.
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) ok = false;
    if (!ok) {
      // Skips the lead byte alone, so good text behind it survives: E2 41 42 yields "AB".
      ++i;
      continue;
    }
    // A well-formed character that CP437 lacks adds nothing, yet its whole sequence is consumed.
    // Each sequence adds at most one byte, so the result is never longer than the input.
    if (auto b = unicodeToCp437(cp)) out += static_cast<char>(*b);
    i += len;
  }
  return out;
}

}  // namespace calvora
