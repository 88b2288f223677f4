// Reads arbitrary bytes as a planner image (as a swap file may hold them
// after damage) into a headless application: no crash, no hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resident/planner_image.h"
#include "shell/date_picker.h"
#include "shell/shell_streams.h"
#include "tui/application.h"
#include "tui/desktop.h"
#include "tui/framework_kinds.h"
#include "tui/headless_screen.h"

namespace {

// The application is built on the first call and shared by all later inputs, so the kinds are
// registered once; it is never deleted.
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
  // The result is ignored: after a refused image the steps below still run, on whatever the
  // partial read left.
  calvora::resident::RestorePlannerImage(app, std::vector<uint8_t>(data, data + size));
  app.flush();
  calvora::resident::SavePlannerImage(app);
  calvora::tui::Desktop* desktop = app.desktop;
  // The windows are gathered first and removed afterwards, so that the list of subviews does not
  // change while it is walked; the background stays.
  std::vector<calvora::tui::View*> windows;
  for (calvora::tui::View* v : desktop->subviews()) {
    if (v != desktop->background) windows.push_back(v);
  }
  for (calvora::tui::View* v : windows) desktop->remove(v);
  // Palette and screen mode outlive the windows, so they are reset here for the next input.
  app.appPalette() = calvora::tui::defaultAppPalette(app.paletteKind());
  app.setScreenMode(calvora::tui::smCO80);
  return 0;
}
