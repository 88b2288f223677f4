// tui-demo: the framework's demonstration program. Exit code 0 on Alt+X,
// 1 when there is no terminal.
#include <cstdio>
#include <string>

#include "platform/terminal/terminal.h"
#include "tui/demo/demo_app.h"
#include "tui/terminal_screen.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      std::puts(
          "usage: tui-demo\nA demonstration of the text-mode framework. F10 opens the menu, Alt+X quits.");
      return 0;
    }
    std::fprintf(stderr, "tui-demo: unknown option %s\n", argv[i]);
    return 1;
  }
  calvora::Terminal terminal;
  std::string error;
  if (!terminal.open({}, &error)) {
    std::fprintf(stderr, "tui-demo: %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  {
    calvora::tui::TerminalScreen screen(terminal);
    calvora::tui::demo::DemoApp app;
    app.attach(&screen);
    // The palette follows what the terminal shows (NO_COLOR, no colours):
    // colour attributes merely turned grey lose fields against their dialog.
    switch (terminal.mode()) {
      case calvora::ScreenMode::BlackWhite: app.setScreenMode(calvora::tui::smBW80); break;
      case calvora::ScreenMode::Monochrome: app.setScreenMode(calvora::tui::smMono); break;
      case calvora::ScreenMode::Colour: break;
    }
    code = app.run() == calvora::tui::cmQuit ? 0 : 1;
    app.detach();
  }
  terminal.close();
  return code;
}
