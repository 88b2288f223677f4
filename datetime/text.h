// Text helpers used throughout: numbers as decimal text, padding, trimming,
// CP437 upper case, overlap-safe moves and three-way comparisons.
// Texts are CP437 bytes in std::string.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace calvora {

// Decimal text of value; right-aligned in width when width > 0 (never cut).
std::string IntToText(long value, int width = 0);
// Fixed-point text with decimals (taken as 0..40) digits after the point
// (0 gives no point),
// rounded half away from zero on the value's 15 significant digits,
// right-aligned in width (never cut). Not-finite values give "NaN", "Inf",
// "-Inf".
std::string RealToText(double value, int width, int decimals);

std::string Replicate(char c, int n);                    // "" for n <= 0
std::string PadRight(std::string_view text, int width);  // blanks added, never cut
std::string PadLeft(std::string_view text, int width);
std::string Trim(std::string_view text);  // blanks at both ends

// Capitals: a-z, and 128..165 through the CP437 country table (accented
// letters without a capital in the code page lose the accent).
uint8_t UpCaseChar(uint8_t c);
std::string UpCase(std::string_view text);

// memmove: safe for overlapping areas.
void MoveBytes(void* dst, const void* src, size_t n);

// -1, 0, 1 comparing unsigned bytes; a text that is a prefix of the other
// comes first.
int CompareText(std::string_view a, std::string_view b);
int CompareBytes(const void* a, const void* b, size_t n);

}  // namespace calvora
