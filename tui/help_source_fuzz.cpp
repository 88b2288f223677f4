// Compiles arbitrary text as a help source; what compiles must open again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "tui/help_file.h"
#include "tui/help_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  calvora::tui::HelpCompileResult r = calvora::tui::CompileHelp(source, "fuzz");
  if (!r.ok()) return 0;
  calvora::tui::HelpFile f(std::make_unique<calvora::tui::MemoryStream>(r.file));
  if (!f.ok()) std::abort();
  for (uint16_t c : f.contexts()) {
    if (!f.topic(c)) std::abort();
  }
  return 0;
}
