// Reads a view from arbitrary bytes through the object stream, as a desktop
// or resource file would hold it, with the framework's and the shell's kinds
// registered: browser windows, their list boxes, pick fields (with their
// browser inline) and the date and time lines. A damaged form must end as a
// status; a form that loads must give a view that takes a list, draws,
// handles keys and stores itself again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/key_codes.h"
#include "shell/browser_window.h"
#include "shell/pick_list.h"
#include "shell/record_list.h"
#include "shell/shell_streams.h"
#include "tui/application.h"
#include "tui/collection.h"
#include "tui/dialog.h"
#include "tui/framework_kinds.h"
#include "tui/headless_screen.h"
#include "tui/objstream.h"

using namespace calvora;

namespace {

class Texts : public shell::RecordList {
 public:
  Texts() {
    for (const char* t : {"alpha", "beta", "gamma"}) insert(std::make_unique<tui::TextItem>(t));
  }
  std::string ItemText(const tui::Object* item, int width) const override {
    auto* t = dynamic_cast<const tui::TextItem*>(item);
    std::string s = t ? t->text : "";
    return s.substr(0, static_cast<size_t>(width < 0 ? 0 : width));
  }
};

tui::StreamRegistry& Registry() {
  static tui::StreamRegistry registry = [] {
    tui::StreamRegistry r;
    tui::RegisterFrameworkKinds(r);
    shell::RegisterShellStreams(r);
    return r;
  }();
  return registry;
}

// Every pick field of a group gets a list.
void GiveLists(tui::Group& g) {
  for (tui::View* v : g.subviews()) {
    if (auto* p = dynamic_cast<shell::PickList*>(v)) p->AttachList(std::make_unique<Texts>());
    if (auto* sub = dynamic_cast<tui::Group*>(v)) GiveLists(*sub);
  }
}

void Exercise(tui::Application& app, std::unique_ptr<tui::View> v) {
  if (auto* b = dynamic_cast<shell::BrowserWindow*>(v.get())) {
    b->SetList(std::make_unique<Texts>());
    b->Reload();
    uint8_t rec[shell::kBrowserDataSize] = {0, 0, 0, 0, 2, 0};
    b->setData(rec);
    b->getData(rec);
  }
  if (auto* g = dynamic_cast<tui::Group*>(v.get())) GiveLists(*g);
  if (auto* p = dynamic_cast<shell::PickList*>(v.get())) p->AttachList(std::make_unique<Texts>());
  tui::View* shown = app.desktop->insert(std::move(v));
  app.flush();
  for (uint16_t key : {kbDown, kbTab, kbBack, kbUp}) {
    tui::Event e = tui::Event::key(key);
    shown->handleEvent(e);
  }
  app.flush();
  tui::MemoryStream out;
  tui::ObjStream s(out, Registry());
  s.writeObject<tui::View>(shown);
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
  tui::MemoryStream in(bytes);
  tui::ObjStream s(in, Registry());
  if (auto v = s.readObject<tui::View>()) Exercise(*app, std::move(v));
  return 0;
}
