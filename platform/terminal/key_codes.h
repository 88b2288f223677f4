// PC key codes as the keyboard BIOS gives them (enhanced keyboard read):
// scan code * 256 + character. Keys without a character (function and cursor
// keys, Alt combinations) have character 0. Shift+Ins and Shift+Del keep the
// plain codes; the shift state tells them apart.
#pragma once
#include <cstdint>

namespace calvora {

// Matches the default key_code of an InputEvent, so an event that never had a key set compares
// equal to it.
inline constexpr uint16_t kbNoKey = 0x0000;

// Editing and control keys.
inline constexpr uint16_t kbEsc = 0x011B;
// Same scan code as Esc with character 0. The decoder emits it with kShiftAlt when ESC ESC is not
// followed by a sequence.
inline constexpr uint16_t kbAltEsc = 0x0100;
inline constexpr uint16_t kbBack = 0x0E08;
// Differs from Backspace only in the character, 0x7F for 0x08. The decoder adds Ctrl to whichever
// of these two bytes is not the configured erase character.
inline constexpr uint16_t kbCtrlBack = 0x0E7F;
inline constexpr uint16_t kbAltBack = 0x0E00;
// Shares character 0x09 with kbCtrlI (0x1709), so compare the whole code, not the low byte. A
// plain 0x09 byte decodes as the Tab key.
inline constexpr uint16_t kbTab = 0x0F09;
inline constexpr uint16_t kbShiftTab = 0x0F00;
// The high byte is not Tab's 0x0F here or in kbAltTab, so code >> 8 does not always name the
// physical key.
inline constexpr uint16_t kbCtrlTab = 0x9400;
inline constexpr uint16_t kbAltTab = 0xA500;
inline constexpr uint16_t kbEnter = 0x1C0D;
// Line feed instead of carriage return: the decoder reads a plain 0x0A byte as Enter with Ctrl.
inline constexpr uint16_t kbCtrlEnter = 0x1C0A;
inline constexpr uint16_t kbAltEnter = 0x1C00;
// kbCtrlSpace and kbAltSpace have this same value. They cannot be separate cases in one switch;
// only the shift state separates them.
inline constexpr uint16_t kbSpace = 0x3920;

// Function keys.
inline constexpr uint16_t kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00,
                          kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400,
                          kbF11 = 0x8500, kbF12 = 0x8600;
// F1-F10 run on in blocks of ten: Shift from 0x54, Ctrl from 0x5E, Alt from 0x68, so Ctrl+F3 is
// 0x5E + 2 = 0x60. F11 and F12 lie outside the blocks, in pairs from 0x85, so arithmetic from F1
// fails for them.
inline constexpr uint16_t kbShiftF1 = 0x5400, kbShiftF2 = 0x5500, kbShiftF3 = 0x5600, kbShiftF4 = 0x5700,
                          kbShiftF5 = 0x5800, kbShiftF6 = 0x5900, kbShiftF7 = 0x5A00, kbShiftF8 = 0x5B00,
                          kbShiftF9 = 0x5C00, kbShiftF10 = 0x5D00, kbShiftF11 = 0x8700, kbShiftF12 = 0x8800;
inline constexpr uint16_t kbCtrlF1 = 0x5E00, kbCtrlF2 = 0x5F00, kbCtrlF3 = 0x6000, kbCtrlF4 = 0x6100,
                          kbCtrlF5 = 0x6200, kbCtrlF6 = 0x6300, kbCtrlF7 = 0x6400, kbCtrlF8 = 0x6500,
                          kbCtrlF9 = 0x6600, kbCtrlF10 = 0x6700, kbCtrlF11 = 0x8900, kbCtrlF12 = 0x8A00;
inline constexpr uint16_t kbAltF1 = 0x6800, kbAltF2 = 0x6900, kbAltF3 = 0x6A00, kbAltF4 = 0x6B00,
                          kbAltF5 = 0x6C00, kbAltF6 = 0x6D00, kbAltF7 = 0x6E00, kbAltF8 = 0x6F00,
                          kbAltF9 = 0x7000, kbAltF10 = 0x7100, kbAltF11 = 0x8B00, kbAltF12 = 0x8C00;

// Cursor and editing block.
inline constexpr uint16_t kbHome = 0x4700, kbUp = 0x4800, kbPgUp = 0x4900, kbLeft = 0x4B00, kbCenter = 0x4C00,
                          kbRight = 0x4D00, kbEnd = 0x4F00, kbDown = 0x5000, kbPgDn = 0x5100, kbIns = 0x5200,
                          kbDel = 0x5300;
// No fixed offset from the plain keys: Home goes from 0x47 to 0x77, but Left from 0x4B to 0x73 and
// Up from 0x48 to 0x8D. Look these up rather than compute them.
inline constexpr uint16_t kbCtrlHome = 0x7700, kbCtrlUp = 0x8D00, kbCtrlPgUp = 0x8400, kbCtrlLeft = 0x7300,
                          kbCtrlCenter = 0x8F00, kbCtrlRight = 0x7400, kbCtrlEnd = 0x7500,
                          kbCtrlDown = 0x9100, kbCtrlPgDn = 0x7600, kbCtrlIns = 0x9200, kbCtrlDel = 0x9300;
// Here the scan code is the plain key's plus 0x50: Home 0x47 gives 0x97, Del 0x53 gives 0xA3.
inline constexpr uint16_t kbAltHome = 0x9700, kbAltUp = 0x9800, kbAltPgUp = 0x9900, kbAltLeft = 0x9B00,
                          kbAltRight = 0x9D00, kbAltEnd = 0x9F00, kbAltDown = 0xA000, kbAltPgDn = 0xA100,
                          kbAltIns = 0xA200, kbAltDel = 0xA300;

// Grey keypad keys.
inline constexpr uint16_t kbGrayMinus = 0x4A2D, kbGrayPlus = 0x4E2B, kbGrayStar = 0x372A;
// Unlike the plain grey keys, these carry no character, and their scan codes differ too.
inline constexpr uint16_t kbCtrlGrayMinus = 0x8E00, kbCtrlGrayPlus = 0x9000, kbCtrlGrayStar = 0x9600;

// Ctrl with letters: scan code * 256 + (letter - 0x40).
inline constexpr uint16_t kbCtrlA = 0x1E01, kbCtrlB = 0x3002, kbCtrlC = 0x2E03, kbCtrlD = 0x2004,
                          kbCtrlE = 0x1205, kbCtrlF = 0x2106, kbCtrlG = 0x2207, kbCtrlH = 0x2308,
                          kbCtrlI = 0x1709, kbCtrlJ = 0x240A, kbCtrlK = 0x250B, kbCtrlL = 0x260C,
                          kbCtrlM = 0x320D, kbCtrlN = 0x310E, kbCtrlO = 0x180F, kbCtrlP = 0x1910,
                          kbCtrlQ = 0x1011, kbCtrlR = 0x1312, kbCtrlS = 0x1F13, kbCtrlT = 0x1414,
                          kbCtrlU = 0x1615, kbCtrlV = 0x2F16, kbCtrlW = 0x1117, kbCtrlX = 0x2D18,
                          kbCtrlY = 0x1519, kbCtrlZ = 0x2C1A;
// The decoder turns a 0x00 byte into the Space key with kShiftCtrl, so test the shift state to
// recognise it.
inline constexpr uint16_t kbCtrlSpace = 0x3920;  // the BIOS gives Ctrl+Space as Space

// Alt with letters: scan code * 256.
inline constexpr uint16_t kbAltA = 0x1E00, kbAltB = 0x3000, kbAltC = 0x2E00, kbAltD = 0x2000, kbAltE = 0x1200,
                          kbAltF = 0x2100, kbAltG = 0x2200, kbAltH = 0x2300, kbAltI = 0x1700, kbAltJ = 0x2400,
                          kbAltK = 0x2500, kbAltL = 0x2600, kbAltM = 0x3200, kbAltN = 0x3100, kbAltO = 0x1800,
                          kbAltP = 0x1900, kbAltQ = 0x1000, kbAltR = 0x1300, kbAltS = 0x1F00, kbAltT = 0x1400,
                          kbAltU = 0x1600, kbAltV = 0x2F00, kbAltW = 0x1100, kbAltX = 0x2D00, kbAltY = 0x1500,
                          kbAltZ = 0x2C00;

// Alt with digits and the keys beside them.
inline constexpr uint16_t kbAlt1 = 0x7800, kbAlt2 = 0x7900, kbAlt3 = 0x7A00, kbAlt4 = 0x7B00, kbAlt5 = 0x7C00,
                          kbAlt6 = 0x7D00, kbAlt7 = 0x7E00, kbAlt8 = 0x7F00, kbAlt9 = 0x8000, kbAlt0 = 0x8100,
                          kbAltMinus = 0x8200, kbAltEqual = 0x8300, kbAltSpace = 0x3920;

}  // namespace calvora
