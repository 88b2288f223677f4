// The 6-byte real of expense amounts and paper sizes.
//
// | byte | meaning                                                   |
// |------|-----------------------------------------------------------|
// | 0    | base-2 exponent biased by 129; 0 means the value 0         |
// | 1..5 | 39-bit fraction, least significant byte first (bits 0-38)  |
// | 5    | bit 7: sign (1 negative)                                  |
//
// value = (1 + fraction / 2^39) * 2^(exponent - 129). 8.5 is 84 00 00 00 00 08.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calvora {

inline constexpr size_t kReal6Size = 6;

// Exact: every 6-byte real is a double.
double Real6ToDouble(const uint8_t p[6]);
// Rounds to the nearest 6-byte real (ties to even). Values too small for the
// format become 0 (six zero bytes). Returns false and writes nothing for a
// value that is not finite or too large (|v| >= 2^127).
bool DoubleToReal6(double v, uint8_t out[6]);

}  // namespace calvora
