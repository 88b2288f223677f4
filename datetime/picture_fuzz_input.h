// Splits a fuzz input into settings, a picture and a text.
//
// | offset | size | meaning                                                |
// |--------|------|--------------------------------------------------------|
// | 0      | 1    | picture length P (cut to what follows)                 |
// | 1      | 1    | bit 0: UpperAmPm; bits 1-7: CenturyThreshold - 1900    |
// | 2      | P    | picture                                                |
// | 2 + P  | rest | text                                                   |
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "datetime/datetime.h"

namespace calvora {

struct PictureFuzzInput {
  std::string_view picture;
  std::string_view text;
};

inline PictureFuzzInput SplitPictureFuzzInput(const uint8_t* data, size_t size) {
  if (size < 2) return {};
  const auto* chars = reinterpret_cast<const char*>(data);
  UpperAmPm = (data[1] & 1) != 0;
  CenturyThreshold = static_cast<int16_t>(1900 + (data[1] >> 1));
  size_t picture_size = data[0] < size - 2 ? data[0] : size - 2;
  return {std::string_view(chars + 2, picture_size),
          std::string_view(chars + 2 + picture_size, size - 2 - picture_size)};
}

inline void FuzzCheck(bool holds) {
  if (!holds) std::abort();
}

inline size_t CutSize(std::string_view s) { return s.size() < kMaxPicture ? s.size() : kMaxPicture; }

}  // namespace calvora
