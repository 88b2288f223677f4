// Reads arbitrary bytes as /proc/meminfo.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tui/std_heap_view.h"

// Hands the fuzzer's bytes to the parser and ignores the result; only a crash or sanitizer report
// counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  calvora::tui::ParseMemAvailableKb(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
