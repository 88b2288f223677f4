// Opens arbitrary bytes as a resource file and reads every key's object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tui/framework_kinds.h"
#include "tui/resource_file.h"
#include "tui/stream_object.h"
#include "tui/view.h"

// Opens the input as an in-memory resource file and reads each key's object twice, once as a View
// and once as an Object. A damaged index leaves no keys, so the loop then does nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static calvora::tui::StreamRegistry registry = [] {
    calvora::tui::StreamRegistry r;
    calvora::tui::RegisterFrameworkKinds(r);
    return r;
  }();
  std::vector<uint8_t> bytes(data, data + size);
  calvora::tui::ResourceFile f(std::make_unique<calvora::tui::MemoryStream>(std::move(bytes)), registry);
  for (int i = 0; i < f.count(); ++i) {
    auto key = f.keyAt(i);
    auto view = f.get<calvora::tui::View>(key);
    // A damaged object sets the stream's status, which must not carry over into the next read.
    f.stream().reset();
    auto obj = f.get<calvora::tui::Object>(key);
    f.stream().reset();
  }
  return 0;
}
