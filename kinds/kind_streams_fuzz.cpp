// Reads an object of any kind from arbitrary bytes, as a desktop or resource
// file would hold it: the record windows, lists and items of the kinds (the
// appointment and time-slot items with their view fields) among the
// framework's and the shell's kinds. A damaged object must end as a status,
// or as an object that draws and handles keys without reading a table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kinds/kinds.h"
#include "shell/shell_streams.h"
#include "tui/application.h"
#include "tui/dialog.h"
#include "tui/framework_kinds.h"
#include "tui/headless_screen.h"
#include "tui/objstream.h"
#include "tui/stream_object.h"
#include "tui/window.h"

using namespace calvora;

namespace {

tui::StreamRegistry& Registry() {
  static tui::StreamRegistry registry = [] {
    tui::StreamRegistry r;
    tui::RegisterFrameworkKinds(r);
    shell::RegisterShellStreams(r);
    kinds::RegisterKindStreams(r);
    return r;
  }();
  return registry;
}

void Exercise(tui::Application& app, std::unique_ptr<tui::View> v) {
  tui::View* shown = v.get();
  if (dynamic_cast<tui::Window*>(shown) != nullptr) {
    app.desktop->insert(std::move(v));
  } else {
    auto host = std::make_unique<tui::Dialog>(tui::Rect(0, 0, 70, 20), "Host");
    host->insert(std::move(v));
    shown = app.desktop->insert(std::move(host));
  }
  app.flush();
  for (uint16_t key : {uint16_t{0x0F09}, uint16_t{0x5000}}) {
    tui::Event e = tui::Event::key(key);
    shown->handleEvent(e);
  }
  app.flush();
  auto back = app.desktop->remove(shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tui::HeadlessScreen screen(80, 25);
  static tui::Application* app = [] {
    auto* a = new tui::Application();  // lives as long as the process
    a->attach(&screen);
    return a;
  }();
  std::vector<uint8_t> bytes(data, data + size);
  {
    tui::MemoryStream in(bytes);
    tui::ObjStream s(in, Registry());
    if (auto v = s.readObject<tui::View>()) {
      Exercise(*app, std::move(v));
      return 0;
    }
  }
  tui::MemoryStream in(bytes);
  tui::ObjStream s(in, Registry());
  auto object = s.readObject<tui::Object>();
  return 0;
}
