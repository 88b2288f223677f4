/*
 * Converts between doubles and 6-byte reals by taking the number apart into sign, exponent and a
 * 40-bit integer mantissa whose top bit is implied in the stored form.
 */
#include "datetime/real6.h"

#include <cmath>
#include <cstring>

namespace calvora {

namespace {

constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr uint8_t kSignBit = 0x80;
constexpr int kMaxExponent = 255;

}  // namespace

double Real6ToDouble(const uint8_t p[6]) {
  if (p[0] == 0) return 0.0;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | p[i];
  // Bit 39 is the sign, so it is masked off before the implied 1 takes its place.
  fraction &= (uint64_t{1} << kFractionBits) - 1;
  uint64_t mantissa = (uint64_t{1} << kFractionBits) | fraction;
  double v = std::ldexp(static_cast<double>(mantissa), p[0] - kBias - kFractionBits);
  return (p[5] & kSignBit) ? -v : v;
}

bool DoubleToReal6(double v, uint8_t out[6]) {
  if (!std::isfinite(v)) return false;
  if (v == 0.0) {
    std::memset(out, 0, kReal6Size);
    return true;
  }
  int exp2 = 0;
  double m = std::frexp(std::fabs(v), &exp2);  // |v| = m * 2^exp2, 0.5 <= m < 1
  // 40 significant bits (the implied 1 and the fraction); exact in a double.
  auto mantissa = static_cast<uint64_t>(std::nearbyint(std::ldexp(m, kFractionBits + 1)));
  if (mantissa == (uint64_t{1} << (kFractionBits + 1))) {
    mantissa >>= 1;
    ++exp2;
  }
  // frexp's mantissa is half the stored one, hence the - 1. For 8.5 = 0.53125 * 2^4 this gives 4 -
  // 1 + 129 = 132, or 0x84.
  int exponent = exp2 - 1 + kBias;
  if (exponent > kMaxExponent) return false;
  if (exponent < 1) {
    std::memset(out, 0, kReal6Size);
    return true;
  }
  uint64_t fraction = mantissa & ((uint64_t{1} << kFractionBits) - 1);
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) out[i] = static_cast<uint8_t>(fraction >> (8 * (i - 1)));
  if (v < 0) out[5] |= kSignBit;
  return true;
}

}  // namespace calvora
