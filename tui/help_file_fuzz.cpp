// Opens arbitrary bytes as a help file, reads and lays out every topic.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tui/help_file.h"
#include "tui/help_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  calvora::tui::HelpFile f(std::make_unique<calvora::tui::MemoryStream>(std::move(bytes)));
  for (uint16_t c : f.contexts()) {
    auto t = f.topic(c);
    if (t) {
      calvora::tui::LayoutHelpTopic(*t, 1);
      calvora::tui::LayoutHelpTopic(*t, 40);
    }
  }
  return 0;
}
