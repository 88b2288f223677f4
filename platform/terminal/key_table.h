// The PC keyboard: for each physical key (by its make scan code, 1-88) the
// key codes the BIOS gives plain, with Shift, with Ctrl and with Alt, and the
// reverse table from a key and shift state to the byte sequences terminals
// send for it (xterm with modifier parameters and modifyOtherKeys, VT220,
// rxvt, the Linux console). The resident host matches its hot key with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/input_event.h"

namespace calvora {

inline constexpr uint8_t kMaxScanCode = 88;

// Make scan codes of the physical keys the decoder names.
inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScan6 = 0x07;      // Ctrl+^ is Ctrl+6
inline constexpr uint8_t kScanMinus = 0x0C;  // Ctrl+_ is Ctrl+-
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanRightBracket = 0x1B;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanBackslash = 0x2B;
inline constexpr uint8_t kScanPadStar = 0x37;
inline constexpr uint8_t kScanSpace = 0x39;
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanPadMinus = 0x4A;
inline constexpr uint8_t kScanPadPlus = 0x4E;

// The BIOS key code of physical key `scan` under `shift` (shift-state bits of
// input_event.h). Alt takes precedence over Ctrl, Ctrl over Shift; a key with no
// code under Ctrl (Ctrl+1) gives its plain or shifted code. 0 for an unknown scan.
uint16_t biosKeyCode(uint8_t scan, uint8_t shift);

// The physical key (make scan code) a BIOS key code comes from: 0xA500 (Alt+Tab)
// gives 0x0F, 0x8500 (F11) 0x57, 0x7800 (Alt+1) 0x02. 0 when unknown, as for the
// codes of characters typed without a key of their own (scan byte 0).
uint8_t physicalScan(uint16_t key_code);

// The physical key and Shift for a printable ASCII character ('A' is key 0x1E
// with Shift). False for other bytes.
bool keyForChar(uint8_t ch, uint8_t& scan, bool& shifted);

// Every byte sequence that some supported terminal sends for physical key `scan`
// with exactly the modifiers of `shift` (Shift counts when either Shift bit is
// set); each decodes, through KeyDecoder, to that key and shift state. Empty
// when no terminal can send it (Ctrl+Shift+letter without modifyOtherKeys is
// still listed through its CSI 27 form).
std::vector<std::string> keySequences(uint8_t scan, uint8_t shift);

// Same, for a BIOS key code and shift state (uses physicalScan).
std::vector<std::string> keySequencesForCode(uint16_t key_code, uint8_t shift);

// Lookups for the decoder. The key of "CSI n ~" (VT220, rxvt and the Linux
// console numbers; 25-34 are Shift+F3..F10 and add Shift to `shift`).
bool keyForTilde(int n, uint8_t& scan, uint8_t& shift);
// The key of "CSI x" (ss3 false) or "SS3 x" (true), x a final letter; rxvt's
// lower-case arrows add Shift (CSI) or Ctrl (SS3) to `shift`.
bool keyForFinal(char final, bool ss3, uint8_t& scan, uint8_t& shift);

// True when key event `e` is the hot key `hot_key` (low byte scan code 1-88,
// high byte shift state, as stored in the configuration): the same physical
// key with exactly the same Ctrl and Alt, and Shift held exactly when the word
// has either Shift bit (a terminal does not tell left from right Shift).
bool matchesHotKey(const InputEvent& e, uint16_t hot_key);

// A readable name for a key and shift state, such as "Alt+Tab" or "Ctrl+F2".
std::string keyName(uint8_t scan, uint8_t shift);

}  // namespace calvora
