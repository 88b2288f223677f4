// Splits arbitrary bytes into the file viewer's lines; every line must be
// free of line ends and tabs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tui/std_file_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  calvora::tui::SplitViewerLines(std::string_view(reinterpret_cast<const char*>(data), size), &lines);
  for (const auto& l : lines) {
    if (l.find('\n') != std::string::npos || l.find('\t') != std::string::npos) std::abort();
  }
  return 0;
}
