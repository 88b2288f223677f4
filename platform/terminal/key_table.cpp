/*
 * Maps keys between three notations: a scan code with shift state, the 16-bit BIOS key code, and
 * the byte sequences terminals send. One table of BIOS codes, built on first use and indexed by
 * scan code, serves the code lookups in both directions, the character search and the names. A
 * second table of sequence keys is read both ways, by keyForTilde() and keyForFinal() to recognise
 * input and by keySequences() to list what a key may send, so an edit there changes both sides.
 * Scan code 0 stands for no key throughout.
 */
#include "platform/terminal/key_table.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/terminal/input_event.h"

namespace calvora {
namespace {

// BIOS codes of one physical key; 0 = the key gives no code in that state.
struct KeyCodes {
  // A zero is not an error: biosKeyCode() then falls back to the code of a weaker modifier, and
  // finally to `plain`.
  uint16_t plain = 0, shift = 0, ctrl = 0, alt = 0;
};

constexpr char kRowQ[] = "qwertyuiop";  // scan 0x10
constexpr char kRowA[] = "asdfghjkl";   // scan 0x1E
constexpr char kRowZ[] = "zxcvbnm";     // scan 0x2C

// Printable keys other than letters: scan, plain char, shifted char, Ctrl code, Alt code.
struct CharKey {
  uint8_t scan;
  char plain, shifted;
  uint16_t ctrl, alt;
};
// Only a few keys have a Ctrl code here. Space has 0x3920 in all four states, so its code alone
// cannot tell the modifiers.
constexpr CharKey kCharKeys[] = {
    {0x02, '1', '!', 0, 0x7800},      {0x03, '2', '@', 0x0300, 0x7900}, {0x04, '3', '#', 0, 0x7A00},
    {0x05, '4', '$', 0, 0x7B00},      {0x06, '5', '%', 0, 0x7C00},      {0x07, '6', '^', 0x071E, 0x7D00},
    {0x08, '7', '&', 0, 0x7E00},      {0x09, '8', '*', 0, 0x7F00},      {0x0A, '9', '(', 0, 0x8000},
    {0x0B, '0', ')', 0, 0x8100},      {0x0C, '-', '_', 0x0C1F, 0x8200}, {0x0D, '=', '+', 0, 0x8300},
    {0x1A, '[', '{', 0x1A1B, 0x1A00}, {0x1B, ']', '}', 0x1B1D, 0x1B00}, {0x27, ';', ':', 0, 0x2700},
    {0x28, '\'', '"', 0, 0x2800},     {0x29, '`', '~', 0, 0x2900},      {0x2B, '\\', '|', 0x2B1C, 0x2B00},
    {0x33, ',', '<', 0, 0x3300},      {0x34, '.', '>', 0, 0x3400},      {0x35, '/', '?', 0, 0x3500},
    {0x39, ' ', ' ', 0x3920, 0x3920},
};

// Keys whose codes are not derived from a character.
struct FixedKey {
  uint8_t scan;
  KeyCodes codes;
};
// The high byte is often not the key's own scan code: Ctrl+Tab is 0x9400 though Tab is 0x0F. Going
// back from a code to its key therefore needs physicalScan(), not a shift by 8.
constexpr FixedKey kFixedKeys[] = {
    {0x01, {0x011B, 0x011B, 0x011B, 0x0100}}, {0x0E, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
    {0x0F, {0x0F09, 0x0F00, 0x9400, 0xA500}}, {0x1C, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
    {0x37, {0x372A, 0x372A, 0x9600, 0x3700}}, {0x47, {0x4700, 0x4700, 0x7700, 0x9700}},
    {0x48, {0x4800, 0x4800, 0x8D00, 0x9800}}, {0x49, {0x4900, 0x4900, 0x8400, 0x9900}},
    {0x4A, {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}}, {0x4B, {0x4B00, 0x4B00, 0x7300, 0x9B00}},
    {0x4C, {0x4C00, 0x4C00, 0x8F00, 0}},      {0x4D, {0x4D00, 0x4D00, 0x7400, 0x9D00}},
    {0x4E, {0x4E2B, 0x4E2B, 0x9000, 0x4E00}}, {0x4F, {0x4F00, 0x4F00, 0x7500, 0x9F00}},
    {0x50, {0x5000, 0x5000, 0x9100, 0xA000}}, {0x51, {0x5100, 0x5100, 0x7600, 0xA100}},
    {0x52, {0x5200, 0x5200, 0x9200, 0xA200}}, {0x53, {0x5300, 0x5300, 0x9300, 0xA300}},
    {0x57, {0x8500, 0x8700, 0x8900, 0x8B00}}, {0x58, {0x8600, 0x8800, 0x8A00, 0x8C00}},
};

// Scan code in the high byte, character in the low one: code(0x1E, 'a') is 0x1E61.
uint16_t code(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// The BIOS codes of every key, indexed by scan code.
std::array<KeyCodes, kMaxScanCode + 1> buildCodes() {
  // Starts zeroed, so a scan code that no table names keeps four zeros and counts as no key. The
  // groups filled in below name different scan codes, so their order does not matter. The indexing
  // is unchecked: kMaxScanCode must cover the highest scan code used, 0x58.
  std::array<KeyCodes, kMaxScanCode + 1> t{};
  auto letters = [&](const char* row, uint8_t first) {
    for (uint8_t i = 0; row[i]; ++i) {
      auto s = static_cast<uint8_t>(first + i);
      auto c = static_cast<uint8_t>(row[i]);
      // For "a", 0x61 - 0x20 gives "A" and 0x61 & 0x1F gives 1, the Ctrl+A byte. The Alt code has
      // no character. This relies on the rows being lower-case and in scan order.
      t[s] = {code(s, c), code(s, static_cast<uint8_t>(c - 0x20)), code(s, c & 0x1F), code(s, 0)};
    }
  };
  letters(kRowQ, 0x10);
  letters(kRowA, 0x1E);
  letters(kRowZ, 0x2C);
  for (const auto& k : kCharKeys) {
    t[k.scan] = {code(k.scan, static_cast<uint8_t>(k.plain)), code(k.scan, static_cast<uint8_t>(k.shifted)),
                 k.ctrl, k.alt};
  }
  for (uint8_t i = 0; i < 10; ++i) {
    auto s = static_cast<uint8_t>(0x3B + i);
    // Each modifier has its own run of ten codes: F1 gives 0x3B00, 0x5400, 0x5E00 and 0x6800, F10
    // gives 0x4400, 0x5D00, 0x6700 and 0x7100.
    t[s] = {code(s, 0), code(static_cast<uint8_t>(0x54 + i), 0), code(static_cast<uint8_t>(0x5E + i), 0),
            code(static_cast<uint8_t>(0x68 + i), 0)};
  }
  for (const auto& k : kFixedKeys) t[k.scan] = k.codes;
  return t;
}

const std::array<KeyCodes, kMaxScanCode + 1>& codes() {
  // Built once, on the first call. Later calls return a reference to the same table, which lives
  // until the program ends.
  static const auto table = buildCodes();
  return table;
}

// Key code -> physical key, for every code of the table. Codes shared by two
// states of one key (Space) map to that key.
std::array<uint8_t, 65536>* buildScanOf() {
  // One byte for each possible key code, zeroed so that an unknown code reads as scan 0. It is
  // allocated on the heap and kept for the life of the program by physicalScan().
  auto* t = new std::array<uint8_t, 65536>{};
  const auto& c = codes();
  // Runs downwards because later writes win: if two keys had the same code, the lower scan code
  // would keep it.
  for (int s = kMaxScanCode; s >= 1; --s) {
    for (uint16_t k : {c[s].alt, c[s].ctrl, c[s].shift, c[s].plain}) {
      if (k != 0) (*t)[k] = static_cast<uint8_t>(s);
    }
  }
  return t;
}

bool hasShift(uint8_t shift) { return (shift & (kShiftLeft | kShiftRight)) != 0; }

// xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
int modParam(uint8_t shift) {
  // Ctrl+Shift gives 1 + 1 + 4 = 6. A result of 1 means no modifier, which callers use as the test
  // for the plain forms.
  return 1 + (hasShift(shift) ? 1 : 0) + ((shift & kShiftAlt) ? 2 : 0) + ((shift & kShiftCtrl) ? 4 : 0);
}

// Keys that send escape sequences, with their forms in each terminal family.
struct SeqKey {
  uint8_t scan;
  char final;       // xterm "CSI x" / "SS3 x" letter, or 0
  bool ss3_plain;   // plain form is SS3 x (F1-F4) rather than CSI x
  int tilde;        // "CSI n ~", or 0
  int rxvt_tilde;   // rxvt number for its $ ^ @ forms (Home 7, End 8), or 0
  char rxvt_arrow;  // rxvt lower-case arrow letter, or 0
  char linux_f;     // Linux console "CSI [ x", or 0
  int shift_tilde;  // Shift form in rxvt and the Linux console (F3-F10), or 0
};
// Each non-zero number in the three numeric columns belongs to one key, which lets keyForTilde()
// stop at the first match. A number added here must not be in use by another key.
constexpr SeqKey kSeqKeys[] = {
    {0x48, 'A', false, 0, 0, 'a', 0, 0},   {0x50, 'B', false, 0, 0, 'b', 0, 0},
    {0x4D, 'C', false, 0, 0, 'c', 0, 0},   {0x4B, 'D', false, 0, 0, 'd', 0, 0},
    {0x47, 'H', false, 1, 7, 0, 0, 0},     {0x4F, 'F', false, 4, 8, 0, 0, 0},
    {0x4C, 'E', false, 0, 0, 0, 0, 0},     {0x52, 0, false, 2, 2, 0, 0, 0},
    {0x53, 0, false, 3, 3, 0, 0, 0},       {0x49, 0, false, 5, 5, 0, 0, 0},
    {0x51, 0, false, 6, 6, 0, 0, 0},       {0x3B, 'P', true, 11, 11, 0, 'A', 0},
    {0x3C, 'Q', true, 12, 12, 0, 'B', 0},  {0x3D, 'R', true, 13, 13, 0, 'C', 25},
    {0x3E, 'S', true, 14, 14, 0, 'D', 26}, {0x3F, 0, false, 15, 15, 0, 'E', 28},
    {0x40, 0, false, 17, 17, 0, 0, 29},    {0x41, 0, false, 18, 18, 0, 0, 31},
    {0x42, 0, false, 19, 19, 0, 0, 32},    {0x43, 0, false, 20, 20, 0, 0, 33},
    {0x44, 0, false, 21, 21, 0, 0, 34},    {0x57, 0, false, 23, 23, 0, 0, 0},
    {0x58, 0, false, 24, 24, 0, 0, 0},
};

// A null result means the key has no entry in kSeqKeys; keySequences() then treats it as a keypad
// operator or a character key.
const SeqKey* seqKey(uint8_t scan) {
  for (const auto& k : kSeqKeys) {
    if (k.scan == scan) return &k;
  }
  return nullptr;
}

std::string csi(const std::string& body) { return "\x1b[" + body; }
std::string ss3(const std::string& body) { return "\x1bO" + body; }

// Forms of a sequence key with the modifiers of `shift`, Alt not included.
void seqForms(const SeqKey& k, uint8_t shift, std::vector<std::string>& out) {
  int m = modParam(shift);
  bool s = hasShift(shift), c = (shift & kShiftCtrl) != 0;
  std::string f(1, k.final);
  // The plain key can have several forms. Home gives CSI H, SS3 H, CSI 1~ and CSI 7~; F1 gives SS3
  // P, CSI 11~ and CSI [A, but not CSI P.
  if (m == 1) {
    if (k.final) out.push_back(k.ss3_plain ? ss3(f) : csi(f));
    if (k.final && !k.ss3_plain) out.push_back(ss3(f));
    if (k.scan == 0x4C) out.push_back(csi("G"));
    if (k.tilde) out.push_back(csi(std::to_string(k.tilde) + "~"));
    if (k.rxvt_tilde && k.rxvt_tilde != k.tilde) out.push_back(csi(std::to_string(k.rxvt_tilde) + "~"));
    if (k.linux_f) out.push_back(csi(std::string("[") + k.linux_f));
    return;
  }
  // The leading 1 is a filler that puts the modifier in second place: Ctrl+Up is CSI 1;5A. Keys
  // with a number use it instead, as in CSI 3;5~ for Ctrl+Del.
  if (k.final) out.push_back(csi("1;" + std::to_string(m) + f));
  if (k.tilde) out.push_back(csi(std::to_string(k.tilde) + ";" + std::to_string(m) + "~"));
  if ((shift & kShiftAlt) != 0) return;  // rxvt sends Alt as an Esc prefix only
  std::string rt = std::to_string(k.rxvt_tilde);
  if (s && !c) {
    if (k.rxvt_arrow) out.push_back(csi(std::string(1, k.rxvt_arrow)));
    // F3 to F10 have a separate number for Shift, so Shift+F3 is CSI 25~. F1 and F2 have none and
    // are kept from the "$" form by the scan range, which leaves them the xterm forms. F11 lies
    // outside that range and gives CSI 23$.
    if (k.shift_tilde)
      out.push_back(csi(std::to_string(k.shift_tilde) + "~"));
    else if (k.rxvt_tilde && !(k.scan >= 0x3B && k.scan <= 0x44))
      out.push_back(csi(rt + "$"));
  } else if (c && !s) {
    if (k.rxvt_arrow) out.push_back(ss3(std::string(1, k.rxvt_arrow)));
    if (k.rxvt_tilde) out.push_back(csi(rt + "^"));
  } else if (c && s) {
    // Here the Shift is in the number and the Ctrl in the final byte: Ctrl+Shift+F3 is CSI 25^,
    // while Ctrl+Shift+Del, with no such number, is CSI 3@.
    if (k.shift_tilde)
      out.push_back(csi(std::to_string(k.shift_tilde) + "^"));
    else if (k.rxvt_tilde && !(k.scan >= 0x3B && k.scan <= 0x44))
      out.push_back(csi(rt + "@"));
  }
}

// The character a terminal reports in CSI 27 / CSI u forms for a key.
int reportedChar(uint8_t scan) {
  // Backspace is the case that differs from the table: it is reported as 127, while its BIOS code
  // ends in 0x08.
  switch (scan) {
    case 0x01: return 27;
    case 0x0E: return 127;
    case 0x0F: return 9;
    case 0x1C: return 13;
    default: break;
  }
  // The unshifted character is used even when Shift is held, since the modifier parameter already
  // tells it: Shift+A reports 97, not 65.
  uint16_t plain = codes()[scan].plain;
  return plain & 0xFF;
}

// The single byte (or Shift form) a key sends with Ctrl or Shift alone, when it
// has one that decodes back to the same key: -1 otherwise.
int byteForm(uint8_t scan, uint8_t shift) {
  bool s = hasShift(shift), c = (shift & kShiftCtrl) != 0;
  uint16_t plain = codes()[scan].plain;
  uint8_t ch = plain & 0xFF;
  if (!s && !c) {
    // Goes with the decoder's default erase byte, 0x7F. Ctrl+Backspace below is the other one,
    // 0x08.
    if (scan == 0x0E) return 0x7F;
    return ch != 0 ? ch : -1;
  }
  if (s && !c) {
    // With Shift these keys have no byte that tells them from the unshifted key, so a byte form
    // would decode back without the Shift.
    if (scan == 0x0F || scan == 0x0E || scan == 0x1C || scan == 0x01 || scan == 0x39) return -1;
    uint16_t sh = codes()[scan].shift;
    return (sh & 0xFF) != 0 ? (sh & 0xFF) : -1;
  }
  if (c && !s) {
    switch (scan) {
      case 0x0E: return 0x08;
      case 0x1C: return 0x0A;
      case 0x39: return 0x00;
      case 0x23:
      case 0x17:
      case 0x24:
      case 0x32:
      case 0x1A:  // H I J M [ are other keys
        return -1;
      default: break;
    }
    uint16_t ct = codes()[scan].ctrl;
    // Only real control bytes pass. Ctrl+6 gives 0x1E; Ctrl+Tab, 0x9400, has a zero low byte and
    // gives none.
    return (ct & 0xFF) != 0 && (ct & 0xFF) < 0x20 ? (ct & 0xFF) : -1;
  }
  return -1;
}

void charForms(uint8_t scan, uint8_t shift, std::vector<std::string>& out) {
  bool alt = (shift & kShiftAlt) != 0;
  // Alt is taken out before asking for the byte, then put back as an Esc in front of it.
  uint8_t base = shift & ~kShiftAlt;
  if (scan == 0x0F && hasShift(shift) && !(shift & kShiftCtrl)) {
    out.push_back(std::string(alt ? "\x1b" : "") + csi("Z"));
  }
  if (scan == 0x01 && shift == 0) out.push_back("\x1b");
  int b = byteForm(scan, base);
  // Esc is kept out because byteForm() also finds 0x1B for Ctrl+Esc, and that byte alone would
  // read as a plain Esc.
  if (b >= 0 && scan != 0x01) {
    std::string one(1, static_cast<char>(b));
    out.push_back(alt ? "\x1b" + one : one);
  } else if (scan == 0x01 && alt && base == 0) {
    out.push_back("\x1b\x1b");
  }
  // Ctrl+Tab has modifier 5 and character 9, giving CSI 27;5;9~ and CSI 9;5u. Without a modifier
  // neither form is listed.
  int m = modParam(shift);
  if (m > 1) {
    int rc = reportedChar(scan);
    out.push_back(csi("27;" + std::to_string(m) + ";" + std::to_string(rc) + "~"));
    out.push_back(csi(std::to_string(rc) + ";" + std::to_string(m) + "u"));
  }
}

std::string baseName(uint8_t scan) {
  switch (scan) {
    case 0x01: return "Esc";
    case 0x0E: return "Backspace";
    case 0x0F: return "Tab";
    case 0x1C: return "Enter";
    case 0x39: return "Space";
    case 0x37: return "Gray*";
    case 0x4A: return "Gray-";
    case 0x4E: return "Gray+";
    case 0x47: return "Home";
    case 0x48: return "Up";
    case 0x49: return "PgUp";
    case 0x4B: return "Left";
    case 0x4C: return "Center";
    case 0x4D: return "Right";
    case 0x4F: return "End";
    case 0x50: return "Down";
    case 0x51: return "PgDn";
    case 0x52: return "Ins";
    case 0x53: return "Del";
    case 0x57: return "F11";
    case 0x58: return "F12";
    default: break;
  }
  if (scan >= 0x3B && scan <= 0x44) return "F" + std::to_string(scan - 0x3A);
  // keyName() passes its scan code on unchecked, so the bound is tested here before indexing.
  if (scan <= kMaxScanCode) {
    uint8_t ch = codes()[scan].plain & 0xFF;
    if (ch > 0x20 && ch < 0x7F) {
      return std::string(1, static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 0x20 : ch));
    }
  }
  // Reached by keys without a printable plain character and by scan codes past the table: 0
  // becomes "Scan00".
  char buf[16];
  std::snprintf(buf, sizeof buf, "Scan%02X", scan);
  return buf;
}

}  // namespace

uint16_t biosKeyCode(uint8_t scan, uint8_t shift) {
  if (scan == 0 || scan > kMaxScanCode) return 0;
  const KeyCodes& k = codes()[scan];
  // The order below sets the precedence: Alt, then Ctrl, then Shift, each skipped when its code is
  // 0. Ctrl+Alt+Up gives the Alt code 0x9800, and Ctrl+1, which has no Ctrl code, gives 0x0231.
  uint16_t plain_or_shift = hasShift(shift) && k.shift ? k.shift : k.plain;
  if ((shift & kShiftAlt) && k.alt) return k.alt;
  if ((shift & kShiftCtrl) && k.ctrl) return k.ctrl;
  return plain_or_shift;
}

uint8_t physicalScan(uint16_t key_code) {
  // The index is a 16-bit value and the table has 65536 entries, so no bounds check is needed.
  static const std::array<uint8_t, 65536>* table = buildScanOf();
  return (*table)[key_code];
}

bool keyForChar(uint8_t ch, uint8_t& scan, bool& shifted) {
  if (ch < 0x20 || ch > 0x7E) return false;
  const auto& c = codes();
  // Finds the key and whether it needs Shift: "!" matches the shifted code 0x0221 of scan 0x02.
  // The plain code is tried first, so a space comes back unshifted. The outputs are written only
  // on success.
  for (int s = 1; s <= kMaxScanCode; ++s) {
    if (s == 0x37 || s == 0x4A || s == 0x4E) continue;  // keypad twins of main keys
    if ((c[s].plain & 0xFF) == ch && (c[s].plain >> 8) == s) {
      scan = static_cast<uint8_t>(s);
      shifted = false;
      return true;
    }
    if ((c[s].shift & 0xFF) == ch && (c[s].shift >> 8) == s) {
      scan = static_cast<uint8_t>(s);
      shifted = true;
      return true;
    }
  }
  return false;
}

bool keyForTilde(int n, uint8_t& scan, uint8_t& shift) {
  for (const auto& k : kSeqKeys) {
    if (k.tilde == n || k.rxvt_tilde == n) {
      scan = k.scan;
      return true;
    }
    if (k.shift_tilde == n) {
      scan = k.scan;
      // The bit is added to what the caller passed in, so a Ctrl already found in the sequence
      // survives.
      shift |= kShiftLeft;
      return true;
    }
  }
  return false;
}

bool keyForFinal(char final, bool ss3, uint8_t& scan, uint8_t& shift) {
  for (const auto& k : kSeqKeys) {
    if (k.final && k.final == final) {
      scan = k.scan;
      return true;
    }
    if (k.rxvt_arrow && k.rxvt_arrow == final) {
      scan = k.scan;
      // The introducer decides the modifier: CSI a is Shift+Up, SS3 a is Ctrl+Up. Upper-case
      // finals match with either introducer and leave `shift` alone.
      shift |= ss3 ? kShiftCtrl : kShiftLeft;
      return true;
    }
  }
  if (final == 'G' && !ss3) {  // Linux console keypad 5
    scan = 0x4C;
    return true;
  }
  return false;
}

std::vector<std::string> keySequences(uint8_t scan, uint8_t shift) {
  std::vector<std::string> out;
  if (scan == 0 || scan > kMaxScanCode || codes()[scan].plain == 0) return out;
  // Other bits are dropped because the helpers compare `shift` with 0 to recognise the unmodified
  // key.
  shift &= kShiftLeft | kShiftRight | kShiftCtrl | kShiftAlt;
  if (const SeqKey* k = seqKey(scan)) {
    bool alt = (shift & kShiftAlt) != 0;
    seqForms(*k, shift, out);
    if (alt) {
      // Alt also exists as an Esc before the form without Alt: Alt+Up is CSI 1;3A, but also Esc
      // followed by CSI A or SS3 A.
      std::vector<std::string> base;
      seqForms(*k, shift & ~kShiftAlt, base);
      for (auto& b : base) out.push_back("\x1b" + b);
    }
  } else if (scan == 0x37 || scan == 0x4A || scan == 0x4E) {
    if (shift == 0) out.push_back(ss3(scan == 0x37 ? "j" : scan == 0x4A ? "m" : "k"));
  } else {
    charForms(scan, shift, out);
  }
  // unique() removes only neighbouring duplicates, so the sort must come first. The result is in
  // byte order, which says nothing about which form is more common.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> keySequencesForCode(uint16_t key_code, uint8_t shift) {
  // The modifiers come from `shift` alone, not from the code. An unknown code maps to scan 0 and
  // yields an empty list.
  return keySequences(physicalScan(key_code), shift);
}

bool matchesHotKey(const InputEvent& e, uint16_t hot_key) {
  auto scan = static_cast<uint8_t>(hot_key & 0xFF);
  auto shift = static_cast<uint8_t>(hot_key >> 8);
  if (e.kind != InputKind::Key || scan == 0 || scan > kMaxScanCode) return false;
  // Compares the physical key, not the code, because the code changes with the modifiers: Tab is
  // 0x0F09 plain and 0x9400 with Ctrl, yet both are scan 0x0F.
  if (physicalScan(e.key_code) != scan) return false;
  constexpr uint8_t kCtrlAlt = kShiftCtrl | kShiftAlt;
  // Ctrl and Alt must match exactly, while either Shift key satisfies a hot key that names one. A
  // hot key with any of the upper four shift bits set matches nothing.
  return (e.shift & kCtrlAlt) == (shift & kCtrlAlt) && hasShift(e.shift) == hasShift(shift) &&
         (shift & 0xF0) == 0;
}

std::string keyName(uint8_t scan, uint8_t shift) {
  std::string name;
  // The prefix order is fixed, so one combination has one spelling, such as "Ctrl+Alt+Shift+F1".
  if (shift & kShiftCtrl) name += "Ctrl+";
  if (shift & kShiftAlt) name += "Alt+";
  if (hasShift(shift)) name += "Shift+";
  return name + baseName(scan);
}

}  // namespace calvora
