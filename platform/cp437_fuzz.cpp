// UTF-8 text from outside into CP437 and back: never more characters than
// bytes in, and every CP437 result maps back to UTF-8 and to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string cp = utf8ToCp437(in);
  if (cp.size() > in.size()) std::abort();
  std::string back = cp437ToTerminal(cp, true);
  std::string again = utf8ToCp437(back);
  // 0x00 shows as a blank, so it comes back as 0x20.
  for (char& c : cp)
    if (c == '\0') c = ' ';
  if (again != cp) std::abort();
  cp437ToTerminal(in, false);
  return 0;
}
