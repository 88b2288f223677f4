// The start-up switches byte and the reading of switch letters from the
// command line. A parameter that begins with "/" or "-" (but not "--", a long
// option) is read letter by letter in either case: B, C, M, V, U, R set their
// bit, X clears StartResident, anything else is skipped. A parameter without
// a sign, or a lone sign, changes nothing. Only the first 255 characters of a
// parameter are read.
#pragma once
#include <cstdint>
#include <string_view>

namespace calvora {

inline constexpr uint8_t StartMono = 0x01;            // M
inline constexpr uint8_t StartBlackWhite = 0x02;      // B
inline constexpr uint8_t StartManyLines = 0x04;       // V
inline constexpr uint8_t StartColor = 0x08;           // C
inline constexpr uint8_t StartUnload = 0x10;          // U
inline constexpr uint8_t StartResident = 0x20;        // cleared by X
inline constexpr uint8_t StartRestoreDesktop = 0x40;  // R
inline constexpr uint8_t kStartFlagsAtLoad = StartResident;
inline constexpr size_t kMaxParameterLength = 255;

// The program's switches, kStartFlagsAtLoad until the command line is read.
extern uint8_t StartFlags;

// True for a parameter read as a long option ("--name"), never for letters.
bool IsLongOption(std::string_view param);

// `flags` with the switch letters of one parameter applied.
uint8_t ApplySwitches(uint8_t flags, std::string_view param);

}  // namespace calvora
