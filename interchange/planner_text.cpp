/*
 * Converts text between UTF-8 or Latin-1 and CP437 fields, and gathers what each imported item
 * lost on the way. ToPlannerText tries the exact CP437 byte, then a near ASCII form, and cuts the
 * result last. Cuts and uncarried properties go into one pending note in TextCounts, which is
 * written out when a loss comes under another line number, so a caller must call EndItemNotes
 * after the last item.
 */
#include "interchange/planner_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/cp437.h"

namespace calvora::interchange {
namespace {

// Decodes one UTF-8 sequence at s[i]; advances i. nullopt for a malformed one
// (i then passes its first byte).
std::optional<char32_t> NextCodePoint(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // The leading bits give the number of bytes to follow: 0xC3 >> 5 is 6, so 1. A stray
  // continuation byte such as 0x82 matches none and gives -1.
  int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0) {
    ++i;
    return std::nullopt;
  }
  // Keeps the lead byte's 5, 4 or 3 value bits. For C3 A9 that is 3, and (3 << 6) | 0x29 gives
  // 0xE9.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    // The size test comes first, so a sequence cut off by the end is not read past it. On a fault
    // only the lead byte is passed, and what follows is decoded afresh.
    if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past the end of Unicode. C0 80 decodes to 0,
  // below the 0x80 that a two-byte form must reach.
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return std::nullopt;
  }
  i += extra + 1;
  return cp;
}

// The nearest ASCII form of a character CP437 lacks.
std::string_view NearestAscii(char32_t cp) {
  // Latin-1 Supplement and Latin Extended-A letters by their base letter.
  static constexpr std::string_view kLatin1 =
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  // One letter for each code point from 0x100, so order and count matter: U+0141 is at index 65,
  // an L.
  static constexpr std::string_view kExtA =
      "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRr"
      "SsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
  if (cp >= 0xC0 && cp <= 0xFF) return kLatin1.substr(cp - 0xC0, 1);
  if (cp >= 0x100 && cp < 0x100 + kExtA.size()) return kExtA.substr(cp - 0x100, 1);
  switch (cp) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032: return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033: return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x20AC: return "EUR";
    case 0x00A0:
    case 0x2002:
    case 0x2003:
    case 0x2009:
    case 0x202F: return " ";
    case 0x00A9: return "(c)";
    case 0x00AE: return "(R)";
    case 0x2122: return "TM";
    default: return "?";
  }
}

}  // namespace

namespace {

TextCounts::ItemNote& NoteOf(TextCounts& counts) {
  // The old note is closed before its line number is overwritten, since EndItemNotes prints that
  // number. An empty note writes nothing.
  if (counts.note.line != counts.line) {
    EndItemNotes(counts);
    counts.note.line = counts.line;
  }
  return counts.note;
}

}  // namespace

void NoteNotCarried(TextCounts& counts, const std::string& name) {
  auto& dropped = NoteOf(counts).not_carried;
  auto found = std::find_if(dropped.begin(), dropped.end(), [&](const auto& d) { return d.first == name; });
  if (found == dropped.end()) {
    dropped.emplace_back(name, 1);
  } else {
    ++found->second;
  }
  // This total over the file stays when EndItemNotes clears the item's own list.
  ++counts.not_carried[name];
}

namespace {

// Appends the note's text; its properties in alphabetical order.
void AppendNoteText(std::string& out, const std::string& cuts,
                    const std::vector<std::pair<std::string, size_t>>& by_name) {
  out += cuts;
  for (size_t i = 0; i < by_name.size(); ++i) {
    // Two ATTENDEE and one GEO without cuts give "not carried: 2 ATTENDEE, GEO".
    out += i > 0 ? ", " : cuts.empty() ? "not carried: " : "; not carried: ";
    if (by_name[i].second > 1) {
      out += std::to_string(by_name[i].second);
      out += ' ';
    }
    out += by_name[i].first;
  }
}

}  // namespace

std::string ItemNoteText(const TextCounts::ItemNote& note) {
  std::vector<std::pair<std::string, size_t>> by_name = note.not_carried;
  std::sort(by_name.begin(), by_name.end());
  std::string text;
  AppendNoteText(text, note.cuts, by_name);
  return text;
}

void EndItemNotes(TextCounts& counts) {
  TextCounts::ItemNote& note = counts.note;
  if (note.cuts.empty() && note.not_carried.empty()) return;
  std::sort(note.not_carried.begin(), note.not_carried.end());
  counts.notes += std::to_string(note.line);
  counts.notes += ": ";
  AppendNoteText(counts.notes, note.cuts, note.not_carried);
  counts.notes += '\n';
  note.cuts.clear();
  note.not_carried.clear();
}

std::string ToPlannerText(std::string_view utf8, size_t max, TextCounts& counts, std::string_view field) {
  std::string out;
  ToPlannerText(out, utf8, max, counts, field);
  return out;
}

void ToPlannerText(std::string& out, std::string_view utf8, size_t max, TextCounts& counts,
                   std::string_view field) {
  out.clear();
  // Flags, not counts: a text adds at most one to each counter, however many of its characters are
  // concerned.
  bool replaced = false, unknown = false;
  for (size_t i = 0; i < utf8.size();) {
    // Printable ASCII is the same in CP437: a run of it is taken whole.
    size_t end = i;
    while (end < utf8.size() && utf8[end] >= 0x20 && utf8[end] < 0x7F) ++end;
    if (end > i) {
      out.append(utf8.substr(i, end - i));
      i = end;
      continue;
    }
    std::optional<char32_t> cp = NextCodePoint(utf8, i);
    if (!cp) {
      out += '?';
      unknown = true;
      continue;
    }
    // A carriage return falls to the next branch and is dropped, so CRLF becomes one blank.
    if (*cp == '\n' || *cp == '\t') {
      out += ' ';
    } else if (*cp < 0x20 || *cp == 0x7F) {
      continue;
    } else if (std::optional<uint8_t> b = unicodeToCp437(*cp); b && *b >= 0x20) {
      out += static_cast<char>(*b);
    } else {
      std::string_view near = NearestAscii(*cp);
      out += near;
      (near == "?" ? unknown : replaced) = true;
    }
  }
  if (replaced) ++counts.replaced;
  if (unknown) ++counts.unknown;
  // Cut after conversion, since one character can become three bytes, as the euro sign does with
  // EUR. A CP437 character is one byte, so none is split.
  if (out.size() > max) {
    out.resize(max);
    ++counts.cut;
    if (!field.empty()) {
      std::string& cuts = NoteOf(counts).cuts;
      if (!cuts.empty()) cuts += "; ";
      cuts.append(field);
      cuts += " kept as \"";
      cuts += ToOutsideText(out);
      cuts += '"';
    }
  }
}

std::string ToOutsideText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      appendUtf8(out, cp437ToUnicode(b));
    }
  }
  return out;
}

size_t FirstNonUtf8Line(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    // ASCII is always valid: passed over eight bytes at a time.
    uint64_t eight = 0;
    // The bounds test must come before the copy. The mask takes the top bit of each byte, so byte
    // order makes no difference.
    if (i + 8 <= bytes.size() && (std::memcpy(&eight, bytes.data() + i, 8), (eight & 0x8080808080808080u) == 0)) {
      i += 8;
      continue;
    }
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t at = i;
    if (!NextCodePoint(bytes, i)) return 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n'));
  }
  return 0;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  // Latin-1 values are their own code points. The cast keeps a signed char from turning 0xE9 into
  // a negative value.
  for (char c : latin1) appendUtf8(out, static_cast<uint8_t>(c));
  return out;
}

}  // namespace calvora::interchange
