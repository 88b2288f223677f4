// Reads arbitrary bytes as a desktop file onto a headless desktop: damaged
// bytes must end in a stream status, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/date_picker.h"
#include "shell/desktop_file.h"
#include "shell/shell_streams.h"
#include "tui/application.h"
#include "tui/framework_kinds.h"
#include "tui/headless_screen.h"

namespace {

calvora::tui::Application& FuzzApp() {
  static calvora::tui::HeadlessScreen screen(80, 25);
  static calvora::tui::Application* app = [] {
    calvora::tui::RegisterFrameworkKinds();
    calvora::shell::RegisterShellStreams();
    calvora::shell::RegisterDatePickerKind();
    auto* a = new calvora::tui::Application();
    a->attach(&screen);
    return a;
  }();
  return *app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  calvora::tui::Application& app = FuzzApp();
  calvora::tui::MemoryStream in(std::vector<uint8_t>(data, data + size));
  calvora::shell::ReadDesktop(app, in);
  app.flush();
  // Back to an empty desktop and the default colours for the next input.
  calvora::tui::Desktop* desktop = app.desktop;
  std::vector<calvora::tui::View*> windows;
  for (calvora::tui::View* v : desktop->subviews()) {
    if (v != desktop->background) windows.push_back(v);
  }
  for (calvora::tui::View* v : windows) desktop->remove(v);
  app.appPalette() = calvora::tui::defaultAppPalette(app.paletteKind());
  return 0;
}
