/*
 * Turns a configuration block into a text table with one line for each field listed. ConfigListing
 * reads the block through its getters, turns every value into a string and then pads the names
 * into one column. The small formatters before it each handle one kind of value, and control texts
 * go through EncodeControl. HotKeyName is public because it is also useful without a block.
 * Nothing here changes the block or keeps state between calls.
 */
#include "config/config_listing.h"

#include <cstdio>
#include <sstream>

#include "config/control_text.h"

namespace calvora {
namespace {

// Names of the PC keyboard's scan codes 1..88 (index = scan code).
constexpr const char* kScanNames[89] = {
    nullptr,      "Esc",        "1",
    "2",          "3",          "4",
    "5",          "6",          "7",
    "8",          "9",          "0",
    "-",          "=",          "Backspace",
    "Tab",        "Q",          "W",
    "E",          "R",          "T",
    "Y",          "U",          "I",
    "O",          "P",          "[",
    "]",          "Enter",      "Ctrl",
    "A",          "S",          "D",
    "F",          "G",          "H",
    "J",          "K",          "L",
    ";",          "'",          "`",
    "LeftShift",  "\\",         "Z",
    "X",          "C",          "V",
    "B",          "N",          "M",
    ",",          ".",          "/",
    "RightShift", "KeypadStar", "Alt",
    "Space",      "CapsLock",   "F1",
    "F2",         "F3",         "F4",
    "F5",         "F6",         "F7",
    "F8",         "F9",         "F10",
    "NumLock",    "ScrollLock", "Home",
    "Up",         "PgUp",       "KeypadMinus",
    "Left",       "Keypad5",    "Right",
    "KeypadPlus", "End",        "Down",
    "PgDn",       "Ins",        "Del",
    "SysRq",      nullptr,      "\\ (102nd key)",
    "F11",        "F12",
};

// The cast to unsigned comes first because char may be signed: byte 0x82 would otherwise be
// negative. A backslash passes unchanged, so the result is for reading and not for turning back
// into bytes.
std::string Printable(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      // Room for the backslash, the x, two digits and the closing zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

// The range is checked before the split, since hours and minutes mean nothing outside one day.
// 3723 gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, so "3723 (01:02:03)".
std::string TimeText(int32_t seconds) {
  if (seconds < 0 || seconds >= 86400) return std::to_string(seconds) + " (not a time of day)";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d (%02d:%02d:%02d)", seconds, seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return buf;
}

// The digit count is a minimum: shorter values are zero-padded, longer ones are not cut.
std::string Hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

std::string HotKeyText(uint16_t key) { return "0x" + Hex(key, 4) + " (" + HotKeyName(key) + ")"; }

std::string ReservedText(const ConfigBlock& block) {
  std::string out;
  for (uint8_t b : block.Reserved1()) out += (out.empty() ? "" : " ") + Hex(b, 2);
  return out;
}

// Default stream formatting drops trailing zeros, giving "8.5" and "11" where std::to_string would
// give "8.500000" and "11.000000".
std::string NumberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

// Splits the key into scan code (low byte) and shift state (high byte). 0x0A0F has scan 15, "Tab",
// and shift 0x0A, so the result is "Alt+LeftShift+Tab".
std::string HotKeyName(uint16_t hot_key) {
  const unsigned scan = hot_key & 0xFF;
  const unsigned shift = hot_key >> 8;
  std::string out;
  if (shift & kShiftCtrl) out += "Ctrl+";
  if (shift & kShiftAlt) out += "Alt+";
  if (shift & kShiftLeft) out += "LeftShift+";
  if (shift & kShiftRight) out += "RightShift+";
  // The upper four shift bits have no names here; showing them in hex keeps two different keys
  // from reading alike.
  if (shift & 0xF0) out += "shift bits 0x" + Hex(shift & 0xF0, 2) + "+";
  // The bound must be tested before the table is indexed. Codes 0 and 85 lie inside it but are
  // null, so they fall through to the number as well.
  if (scan < 89 && kScanNames[scan]) return out + kScanNames[scan];
  return out + "scan code " + std::to_string(scan);
}

std::string ConfigListing(const ConfigBlock& block) {
  struct Line {
    const char* name;
    std::string value;
  };
  const Line lines[] = {
      {"PrinterName", Printable(block.PrinterName())},
      {"LandscapeCode", EncodeControl(block.LandscapeCode())},
      {"PortraitCode", EncodeControl(block.PortraitCode())},
      {"PaperWidth", NumberText(block.PaperWidth())},
      {"PaperLength", NumberText(block.PaperLength())},
      {"SixLpiCode", EncodeControl(block.SixLpiCode())},
      {"EightLpiCode", EncodeControl(block.EightLpiCode())},
      {"Columns10Cpi", std::to_string(block.Columns10Cpi())},
      {"Columns12Cpi", std::to_string(block.Columns12Cpi())},
      {"Columns16Cpi", std::to_string(block.Columns16Cpi())},
      {"BoldOnCode", EncodeControl(block.BoldOnCode())},
      {"BoldOffCode", EncodeControl(block.BoldOffCode())},
      {"UnderlineOnCode", EncodeControl(block.UnderlineOnCode())},
      {"UnderlineOffCode", EncodeControl(block.UnderlineOffCode())},
      {"Pitch10Code", EncodeControl(block.Pitch10Code())},
      {"Pitch12Code", EncodeControl(block.Pitch12Code())},
      {"Pitch16Code", EncodeControl(block.Pitch16Code())},
      {"PrinterCodesOn", block.PrinterCodesOn() ? "yes" : "no"},
      {"DayStartTime", TimeText(block.DayStartTime())},
      {"DayEndTime", TimeText(block.DayEndTime())},
      {"HotKey", HotKeyText(block.HotKey())},
      {"SwapDirectory", Printable(block.SwapDirectory())},
      {"Reserved1", ReservedText(block)},
      {"Reserved2", Hex(block.Reserved2(), 2)},
  };
  std::string out;
  for (const Line& line : lines) {
    std::string name = line.name;
    // Pads to a common column. The longest name has 16 characters; one of more than 18 would be
    // cut.
    name.resize(18, ' ');
    out += name + line.value + "\n";
  }
  return out;
}

}  // namespace calvora
