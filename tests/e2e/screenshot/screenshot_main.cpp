// calvora-screenshot OUT_DIR [--font PATH] [--size PIXELS]: drives the built
// planner in a pseudo-terminal (80x25, colour) through its first run, in a
// fresh data directory, once in the foreground (/X) and once resident over
// a shell, and writes what the screen shows at each step as a PNG file in
// OUT_DIR. Exit code 0 when every picture is written, 1 when a
// step does not show what it should, 2 on wrong usage.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/screenshot/cell_font.h"
#include "tests/e2e/screenshot/png_file.h"
#include "tests/e2e/screenshot/screen_image.h"

namespace calvora::e2e {
namespace {

// One picture: the keys that lead to it and the text that shows it is there.
struct Step {
  const char* file;
  std::vector<const char*> keys;
  const char* waitFor;
};

const std::vector<Step> kForegroundSteps = {
    {"about.png", {}, "Version"},
    {"first-run.png", {"Enter"}, "First run:"},
    {"appointments.png", {"F3"}, "F1 Help"},
    {"appointment-editor.png", {"Ins"}, "Esc"},
    {"records-menu.png", {"Esc", "Alt+R"}, "Working date"},
    {"help.png", {"Esc", "F1"}, "Help"},
};

// Without /X: the question, then (in the shell it hosts) the first pop-up.
const std::vector<Step> kResidentSteps = {
    {"go-resident.png", {}, "Go Resident"},
    {"first-popup.png", {"Enter", "Alt+Tab"}, "brings me back"},
};

int Usage() {
  std::cerr << "usage: calvora-screenshot OUT_DIR [--font PATH] [--size PIXELS]\n";
  return 2;
}

// Starts the planner with `args` in a fresh data directory, takes the
// pictures of `steps`, then ends it with `leave` (typed after Esc, Alt+X).
int Shoot(const std::string& planner, const std::vector<std::string>& args, const std::vector<Step>& steps,
          const std::string& out, CellFont& font, const char* leave) {
  // The tables and the run directory, removed after the planner ended.
  std::optional<TempDir> data, run;
  try {
    data.emplace();
    run.emplace();
  } catch (const std::runtime_error&) {
    std::cerr << "calvora-screenshot: cannot make a data directory\n";
    return 1;
  }
  SessionOptions options;
  options.cwd = data->path();
  // The resident copy's socket in the private directory; a plain shell.
  options.env = {"NO_COLOR", "TERM=xterm-256color", "CALVORA_TSR", "CALVORA_DATA", "ENV",
                 "XDG_RUNTIME_DIR=" + run->path(), "SHELL=/bin/sh", "PS1=$ "};
  PtySession session;
  std::string error;
  int code = 0;
  if (!session.start(planner, args, options, &error)) {
    std::cerr << "calvora-screenshot: " << error << "\n";
    code = 1;
  }
  for (const Step& step : steps) {
    if (code != 0) break;
    for (const char* key : step.keys) {
      session.press(key);
      session.waitStable();
    }
    if (!session.waitForText(step.waitFor) || !session.waitStable(300)) {
      std::cerr << "calvora-screenshot: " << step.file << ": \"" << step.waitFor << "\" did not show\n"
                << session.text() << "\n";
      code = 1;
      break;
    }
    const std::string path = (std::filesystem::path(out) / step.file).string();
    if (!WritePng(path, RenderScreen(session.screen(), font), &error)) {
      std::cerr << "calvora-screenshot: " << error << "\n";
      code = 1;
      break;
    }
    std::cout << path << "\n";
  }
  session.press("Esc");
  session.press("Alt+X");
  session.waitStable();
  session.type(leave);
  if (!session.waitExit(5000)) session.kill(9);
  return code;
}

int Run(const std::string& out, const std::string& fontPath, int size) {
  CellFont font;
  std::string error;
  if (!font.open(fontPath, size, &error)) {
    std::cerr << "calvora-screenshot: " << error << "\n";
    return 1;
  }
  const std::string planner = ProgramPath("calvora");
  if (planner.empty()) {
    std::cerr << "calvora-screenshot: calvora is not built (set CALVORA_BUILD_DIR)\n";
    return 1;
  }
  std::filesystem::create_directories(out);
  if (Shoot(planner, {"/X"}, kForegroundSteps, out, font, "") != 0) return 1;
  return Shoot(planner, {}, kResidentSteps, out, font, "exit\n");
}

}  // namespace
}  // namespace calvora::e2e

int main(int argc, char** argv) {
  std::string out, font = calvora::e2e::kDefaultScreenshotFont;
  int size = 16;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--font" || a == "--size") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--font") {
        font = v;
      } else {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (*end != '\0' || n < 6 || n > 64) return calvora::e2e::Usage();
        size = static_cast<int>(n);
      }
    } else if (out.empty() && !a.empty() && a[0] != '-') {
      out = a;
    } else {
      return calvora::e2e::Usage();
    }
  }
  if (out.empty()) return calvora::e2e::Usage();
  return calvora::e2e::Run(out, font, size);
}
