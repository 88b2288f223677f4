// Reads objects of every registered kind from arbitrary bytes, and writes
// back what was read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tui/framework_kinds.h"
#include "tui/objstream.h"
#include "tui/stream_object.h"
#include "tui/view.h"

// Feeds the input to an ObjStream: the low bit of the first byte picks View or Object as the root
// type, and up to eight objects are read from the bytes after it, each written back to a fresh
// stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static calvora::tui::StreamRegistry registry = [] {
    calvora::tui::StreamRegistry r;
    calvora::tui::RegisterFrameworkKinds(r);
    return r;
  }();
  calvora::tui::MemoryStream in(std::vector<uint8_t>(data, data + size));
  calvora::tui::ObjStream s(in, registry);
  bool views = size > 0 && (data[0] & 1);
  in.seek(size > 0 ? 1 : 0);
  // Stops early once a read fails or the input is used up.
  for (int i = 0; i < 8 && s.ok() && in.remaining() > 0; ++i) {
    calvora::tui::MemoryStream out;
    calvora::tui::ObjStream w(out, registry);
    if (views) {
      auto v = s.readObject<calvora::tui::View>();
      w.writeObject(v.get());
    } else {
      auto o = s.readObject<calvora::tui::Object>();
      w.writeObject(o.get());
    }
  }
  return 0;
}
