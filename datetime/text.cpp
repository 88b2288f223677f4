/*
 * Turns numbers into padded text and supplies the padding, trimming, capitals and byte comparison
 * used on strings. Reals pass through 15 decimal digits, which are rounded as decimals and then
 * laid out around the point. Widths are minimums: longer text is returned whole.
 */
#include "datetime/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace calvora {

namespace {

// Rounds the decimal digits (0..9 each, most significant first) to keep
// digits, half away from zero. Returns true when the carry runs out of the
// top digit (all kept digits were 9), which then reads as a leading 1.
bool RoundDigits(std::string& digits, size_t keep) {
  bool up = keep < digits.size() && digits[keep] >= 5;
  digits.resize(keep);
  // The carry moves left through the nines and stops at the first digit that can take it.
  for (size_t i = keep; up && i-- > 0;) {
    if (++digits[i] < 10) return false;
    digits[i] = 0;
  }
  return up;
}

// Needs a finite magnitude that is not negative, since a sign would shift the positions read from
// buf. 2.675 with two decimals gives digits 2675..., keeps three and rounds up to 2.68, even
// though the double lies slightly below 2.675.
std::string FixedText(double magnitude, int decimals) {
  // 15 significant digits always read back as the same double, so they are
  // the value's decimal text; rounding works on them.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", magnitude);
  std::string digits;
  digits.push_back(static_cast<char>(buf[0] - '0'));
  for (int i = 2; i < 16; ++i) digits.push_back(static_cast<char>(buf[i] - '0'));
  int exp10 = std::atoi(buf + 17);  // value = 0.d0d1... * 10^(exp10 + 1)
  long keep = static_cast<long>(exp10) + 1 + decimals;
  int int_digits = exp10 + 1;
  // The first digit is at least two places below the last one kept, so it cannot round up: 0.06
  // without decimals gives 0.
  if (keep < 0) {
    digits.clear();
  } else if (static_cast<size_t>(keep) < digits.size()) {
    if (RoundDigits(digits, static_cast<size_t>(keep))) {
      // 9.96 with one decimal keeps 9 and 9, which carry to 0 and 0. The new leading 1 makes it
      // 10.0.
      digits.insert(digits.begin(), 1);
      ++int_digits;
    }
  } else {
    digits.resize(static_cast<size_t>(keep), 0);
  }
  // digits now hold the value * 10^decimals, int_digits of them before the point.
  std::string out;
  for (int i = 0; i < int_digits; ++i) {
    bool have = i >= 0 && static_cast<size_t>(i) < digits.size();
    out.push_back(static_cast<char>('0' + (have ? digits[static_cast<size_t>(i)] : 0)));
  }
  if (out.empty()) out = "0";
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 0; i < decimals; ++i) {
      // Negative for the zeros after the point: 0.001 has int_digits -2, so two zeros come before
      // its first digit.
      long at = int_digits + i;
      bool have = at >= 0 && static_cast<size_t>(at) < digits.size();
      out.push_back(static_cast<char>('0' + (have ? digits[static_cast<size_t>(at)] : 0)));
    }
  }
  return out;
}

}  // namespace

std::string IntToText(long value, int width) { return PadLeft(std::to_string(value), width); }

std::string RealToText(double value, int width, int decimals) {
  decimals = std::clamp(decimals, 0, 40);
  std::string text;
  if (std::isnan(value)) {
    text = "NaN";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-Inf" : "Inf";
  } else {
    text = FixedText(std::fabs(value), decimals);
    // A value that rounds to zero loses its sign, so -0.004 with two decimals gives 0.00.
    bool zero = text.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero) text.insert(text.begin(), '-');
  }
  return PadLeft(text, width);
}

std::string Replicate(char c, int n) {
  return n > 0 ? std::string(static_cast<size_t>(n), c) : std::string();
}

std::string PadRight(std::string_view text, int width) {
  std::string out(text);
  if (width > 0 && out.size() < static_cast<size_t>(width)) out.resize(static_cast<size_t>(width), ' ');
  return out;
}

std::string PadLeft(std::string_view text, int width) {
  std::string out;
  if (width > 0 && text.size() < static_cast<size_t>(width))
    out.assign(static_cast<size_t>(width) - text.size(), ' ');
  out.append(text);
  return out;
}

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

uint8_t UpCaseChar(uint8_t c) { return cp437UpperCase(c); }

std::string UpCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpCaseChar(static_cast<uint8_t>(c)));
  return out;
}

void MoveBytes(void* dst, const void* src, size_t n) {
  // With n 0 the pointers are not passed on. memmove allows the two ranges to overlap.
  if (n > 0) std::memmove(dst, src, n);
}

int CompareBytes(const void* a, const void* b, size_t n) {
  int r = n > 0 ? std::memcmp(a, b, n) : 0;
  // memcmp promises only a sign, which this reduces to -1, 0 or 1.
  return (r > 0) - (r < 0);
}

int CompareText(std::string_view a, std::string_view b) {
  int r = CompareBytes(a.data(), b.data(), std::min(a.size(), b.size()));
  if (r != 0) return r;
  // When the shared part is equal the shorter text comes first, so ab sorts before abc.
  return (a.size() > b.size()) - (a.size() < b.size());
}

}  // namespace calvora
