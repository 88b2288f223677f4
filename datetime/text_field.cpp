/*
 * Converts between a length-prefixed byte field and a string, clamping the length when reading and
 * when writing.
 */
#include "datetime/text_field.h"

#include <algorithm>

namespace calvora {

std::string GetTextField(const uint8_t* p, size_t max) {
  size_t n = std::min<size_t>(p[0], max);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void PutTextField(uint8_t* p, size_t max, std::string_view s) {
  size_t n = std::min({s.size(), max, size_t{255}});
  p[0] = static_cast<uint8_t>(n);
  // An empty string_view may hold a null data(), which memcpy must not get even for zero bytes.
  if (n > 0) std::memcpy(p + 1, s.data(), n);
}

}  // namespace calvora
