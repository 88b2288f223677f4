/*
 * Checks the 6-byte real conversions against known byte patterns, at the rounding and range
 * limits, and with random round trips in both directions.
 */
#include "datetime/real6.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace calvora {
namespace {

using Bytes = std::array<uint8_t, 6>;

// Only for values the format can take: a refused value fails the test and yields six zero bytes.
Bytes Encode(double v) {
  Bytes b{};
  EXPECT_TRUE(DoubleToReal6(v, b.data())) << v;
  return b;
}

TEST(Real6Test, GoldenBytes) {
  struct Case {
    double value;
    Bytes bytes;
  };
  // 100.25 is 1.56640625 * 2^6, so its exponent byte is 6 + 129 = 0x87.
  const Case cases[] = {
      {8.5, {0x84, 0, 0, 0, 0, 0x08}},
      {11.0, {0x84, 0, 0, 0, 0, 0x30}},
      {0.0, {0, 0, 0, 0, 0, 0}},
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
      {-8.5, {0x84, 0, 0, 0, 0, 0x88}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {100.25, {0x87, 0, 0, 0, 0x80, 0x48}},
      {std::ldexp(1.0, -128), {0x01, 0, 0, 0, 0, 0}},
      {std::ldexp(2.0 - std::ldexp(1.0, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.value), c.bytes) << c.value;
    if (c.value != 0.1) {
      EXPECT_EQ(Real6ToDouble(c.bytes.data()), c.value) << c.value;
    }
  }
  const Bytes tenth = {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C};  // not exact: 40 bits
  EXPECT_NEAR(Real6ToDouble(tenth.data()), 0.1, 1e-12);
  // Negative zero compares equal to 0.0, so its sign is dropped.
  EXPECT_EQ(Encode(-0.0), Bytes{});
}

TEST(Real6Test, ZeroExponentIsZeroWhateverFollows) {
  const Bytes b = {0, 0xFF, 0x12, 0, 0, 0x80};
  EXPECT_EQ(Real6ToDouble(b.data()), 0.0);
}

TEST(Real6Test, RoundsToNearest) {
  // The distance between neighbouring 6-byte reals from 1 to 2.
  const double ulp = std::ldexp(1.0, -39);
  struct Case {
    double in, out;
  };
  // The last row lies just below the smallest real. Rounding happens before the range check and
  // carries it up to 2^-128, so it does not become 0.
  const Case cases[] = {
      {1.0 + ulp / 4, 1.0},
      {1.0 + ulp * 3 / 4, 1.0 + ulp},
      {1.0 + ulp / 2, 1.0},                // tie to even
      {1.0 + ulp * 3 / 2, 1.0 + 2 * ulp},  // tie to even
      {2.0 - ulp / 4, 2.0},                // carries into the exponent
      {-(2.0 - ulp / 4), -2.0},
      {std::ldexp(1.0 - ulp / 8, -128), std::ldexp(1.0, -128)},
  };
  for (const Case& c : cases) {
    Bytes b = Encode(c.in);
    EXPECT_EQ(Real6ToDouble(b.data()), c.out) << c.in;
  }
}

TEST(Real6Test, OutOfRangeWritesNothingAndTinyBecomesZero) {
  const double bad[] = {std::ldexp(1.0, 127),
                        -std::ldexp(1.0, 127),
                        std::ldexp(2.0 - std::ldexp(1.0, -41), 126),  // rounds up past the top
                        std::numeric_limits<double>::max(),
                        HUGE_VAL,
                        std::numeric_limits<double>::quiet_NaN()};
  for (double v : bad) {
    // The bytes start out nonzero and different, so that a partial write would show.
    Bytes b = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(DoubleToReal6(v, b.data())) << v;
    EXPECT_EQ(b, (Bytes{1, 2, 3, 4, 5, 6}));
  }
  // 2^-129 would need exponent byte 0, which is kept for the value 0.
  for (double v : {std::ldexp(1.0, -129), -std::ldexp(1.0, -200), std::numeric_limits<double>::denorm_min()})
    EXPECT_EQ(Encode(v), Bytes{}) << v;
}

// Every stored real reads as a double that writes back to the same bytes,
// and doubles in range come back within half a unit of the 40-bit mantissa.
TEST(Real6Test, RandomRoundTrips) {
  std::mt19937_64 rng(20261220);
  for (int i = 0; i < 20000; ++i) {
    Bytes b;
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    // Exponent 0 reads as 0 and writes back as six zero bytes, so other bytes after it would not
    // survive.
    if (b[0] == 0) continue;
    ASSERT_EQ(Encode(Real6ToDouble(b.data())), b);
  }
  std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
  std::uniform_int_distribution<int> exponent(-120, 120);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::ldexp(mantissa(rng), exponent(rng));
    const Bytes b = Encode(v);
    // For |v| from 2^e up to 2^(e+1), half a unit is 2^(e-40), which is at most |v| * 2^-40.
    ASSERT_LE(std::fabs(Real6ToDouble(b.data()) - v), std::fabs(v) * std::ldexp(1.0, -40)) << v;
  }
}

}  // namespace
}  // namespace calvora
