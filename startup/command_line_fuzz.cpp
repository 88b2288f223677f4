// Any command line (parameters separated by NUL bytes): reading it never
// sets the unused bit, and an unknown long option is always named.
#include <cstdint>
#include <string>
#include <vector>

#include "startup/command_line.h"
#include "startup/start_flags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  std::vector<std::string> params(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      params.emplace_back();
    } else {
      params.back() += static_cast<char>(data[i]);
    }
  }
  const CommandLine line = ReadCommandLine(params, kStartFlagsAtLoad);
  if (line.flags & 0x80) __builtin_trap();
  if (line.option == LongOption::Unknown && !line.option_text.starts_with("--")) __builtin_trap();
  return 0;
}
