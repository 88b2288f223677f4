/*
 * Checks the length-prefixed field at two levels: the free functions on raw byte arrays, then the
 * class template that holds such an array. The inputs carry filler or surplus characters beyond
 * the text, so a wrong length or a stray write shows up in the comparison.
 */
#include "datetime/text_field.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

TEST(TextFieldBytesTest, GetCapsADamagedLength) {
  const uint8_t good[] = {3, 'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(GetTextField(good, 5), "abc");
  const uint8_t damaged[] = {200, 'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(GetTextField(damaged, 5), "abcde");
  const uint8_t empty[] = {0, 'x'};
  EXPECT_EQ(GetTextField(empty, 1), "");
}

TEST(TextFieldBytesTest, PutCutsAndLeavesTheRestAlone) {
  uint8_t bytes[7];
  // The field takes 6 of these 7 bytes; the last one shows whether a write ran past it.
  std::memset(bytes, 0xEE, sizeof bytes);
  PutTextField(bytes, 5, "ab");
  const uint8_t after_short[] = {2, 'a', 'b', 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(0, std::memcmp(bytes, after_short, sizeof bytes));
  PutTextField(bytes, 5, "abcdefgh");
  const uint8_t after_long[] = {5, 'a', 'b', 'c', 'd', 'e', 0xEE};
  EXPECT_EQ(0, std::memcmp(bytes, after_long, sizeof bytes));
  // An empty text changes the length byte alone, so the 'a' of the previous write is still there.
  PutTextField(bytes, 5, "");
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 'a');
}

TEST(TextFieldTest, HoldsExactlyItsBytes) {
  static_assert(TextField<30>::kSize == 31 && TextField<30>::kMax == 30);
  static_assert(sizeof(TextField<30>) == 31);
  TextField<4> f;
  EXPECT_TRUE(f.empty());
  for (size_t i = 0; i < f.kSize; ++i) EXPECT_EQ(f.data()[i], 0);
  f.set("abcdef");
  EXPECT_EQ(f.str(), "abcd");
  EXPECT_EQ(f.length(), 4u);
  uint8_t out[5];
  f.CopyTo(out);
  const uint8_t expected[] = {4, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(0, std::memcmp(out, expected, 5));
}

TEST(TextFieldTest, KeepsDamagedBytesButReadsWithinTheField) {
  // Length byte 9 exceeds N = 4: reading clamps it to 4, while copying out hands back the 9 as
  // stored.
  const uint8_t stored[] = {9, 'w', 'x', 'y', 'z'};
  auto f = TextField<4>::FromBytes(stored);
  EXPECT_EQ(f.str(), "wxyz");
  uint8_t back[5];
  f.CopyTo(back);
  EXPECT_EQ(0, std::memcmp(back, stored, 5));  // nothing lost on the way through
}

TEST(TextFieldTest, ComparesTextsOnly) {
  const uint8_t one[] = {2, 'a', 'b', 'x', 'x'};
  const uint8_t two[] = {2, 'a', 'b', 'y', 'y'};
  EXPECT_EQ(TextField<4>::FromBytes(one), TextField<4>::FromBytes(two));
  EXPECT_LT(TextField<4>("ab"), TextField<4>("abc"));
  // 'z' is 0x7A, so it comes before 0x80 only when bytes compare as unsigned; a signed char would
  // make 0x80 negative and turn the order round.
  EXPECT_LT(TextField<4>("abz"), TextField<4>("ab\x80"));
  EXPECT_GT(TextField<4>("b"), TextField<4>("abcd"));
  EXPECT_NE(TextField<4>("a"), TextField<4>("A"));
}

}  // namespace
}  // namespace calvora
