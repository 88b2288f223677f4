// Reads a view of any registered kind from arbitrary bytes, then shows it
// on a headless screen and hands it two keys: a damaged view must load as
// a status or as a view that draws and handles events.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tui/application.h"
#include "tui/dialog.h"
#include "tui/framework_kinds.h"
#include "tui/headless_screen.h"
#include "tui/objstream.h"
#include "tui/window.h"

using namespace calvora::tui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StreamRegistry registry = [] {
    StreamRegistry r;
    RegisterFrameworkKinds(r);
    return r;
  }();
  static HeadlessScreen screen(80, 25);
  static Application* app = [] {
    auto* a = new Application();  // lives as long as the process
    a->attach(&screen);
    return a;
  }();
  MemoryStream in(std::vector<uint8_t>(data, data + size));
  ObjStream s(in, registry);
  auto v = s.readObject<View>();
  if (!v) return 0;
  View* shown = v.get();
  if (dynamic_cast<Window*>(shown) != nullptr) {
    app->desktop->insert(std::move(v));
  } else {
    auto host = std::make_unique<Dialog>(Rect(0, 0, 70, 20), "Host");
    host->insert(std::move(v));
    shown = app->desktop->insert(std::move(host));
  }
  app->flush();
  for (uint16_t key : {uint16_t{0x0F09}, uint16_t{0x5000}}) {
    Event e = Event::key(key);
    shown->handleEvent(e);
  }
  app->flush();
  auto back = app->desktop->remove(shown);
  return 0;
}
