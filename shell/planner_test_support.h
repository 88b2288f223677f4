// Shared by the application's tests: a small CALVORA.REZ built in memory
// and record windows that stand in for the real ones (each answers one find
// broadcast and counts the re-reads asked of it).
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>
#include <memory>
#include <string>

#include "platform/temp_dir.h"
#include "shell/commands.h"
#include "shell/date_picker.h"
#include "shell/planner_app.h"
#include "shell/planner_resources.h"
#include "tui/dialog.h"
#include "tui/framework_kinds.h"
#include "tui/headless_screen.h"
#include "tui/menu_bar.h"
#include "tui/resource_file.h"
#include "tui/static_text.h"
#include "tui/status_line.h"
#include "tui/std_calculator.h"
#include "tui/std_color_dialog.h"
#include "tui/std_file_dialog.h"

namespace calvora::shell::testing {

inline constexpr uint16_t kFakeWindowKind = 65001;

class FakeRecordWindow : public tui::Window {
 public:
  FakeRecordWindow() = default;
  FakeRecordWindow(const tui::Rect& r, std::string title, uint16_t find)
      : tui::Window(r, std::move(title), tui::wnNoNumber), findCommand(find) {
    options |= tui::ofTileable;
  }
  const char* kind() const override { return "FakeRecordWindow"; }
  void handleEvent(tui::Event& event) override {
    tui::Window::handleEvent(event);
    if (event.what != tui::evBroadcast) return;
    if (event.message.command == findCommand)
      clearEvent(event);
    else if (event.message.command == cmReloadRecords)
      ++reloads;
  }
  uint16_t findCommand = 0;
  int reloads = 0;
};

inline void RegisterFakeWindowKind() {
  tui::StreamRegistry::global().add<tui::View, FakeRecordWindow>(
      kFakeWindowKind, "FakeRecordWindow",
      [](tui::ObjStream& s, FakeRecordWindow& w) {
        tui::loadWindow(s, w);
        w.findCommand = s.getU16();
      },
      [](tui::ObjStream& s, const FakeRecordWindow& w) {
        tui::storeWindow(s, w);
        s.putU16(w.findCommand);
      });
}

inline void RegisterTestKinds() {
  tui::RegisterFrameworkKinds();
  RegisterDatePickerKind();
  RegisterFakeWindowKind();
}

// The views the application takes from its resource file.
inline std::unique_ptr<tui::ResourceFile> TestResources() {
  RegisterTestKinds();
  tui::ResourceFile::Writer w;
  auto menu = std::make_shared<tui::Menu>();
  menu->items.push_back(tui::menuItem("~Q~uit", tui::cmQuit, 0, 0, ""));
  tui::MenuBar bar(tui::Rect(0, 0, 80, 1), menu);
  bar.growMode = tui::gfGrowHiX;
  w.put<tui::View>(kMenuBarKey, &bar);
  tui::StatusDef def;
  def.items = {{"~Alt+X~ Exit", 0x2D00, tui::cmQuit}};
  tui::StatusLine line(tui::Rect(0, 24, 80, 25), std::vector<tui::StatusDef>{def});
  line.growMode = tui::gfGrowLoY | tui::gfGrowHiX | tui::gfGrowHiY;
  w.put<tui::View>(kStatusLineKey, &line);
  tui::Dialog about(tui::Rect(20, 5, 60, 15), "About");
  about.insert(std::make_unique<tui::StaticText>(tui::Rect(2, 2, 38, 3), "Test planner"));
  w.put<tui::View>(kAboutDialogKey, &about);
  tui::FileDialog open(tui::Point(5, 2), "*", "Open a file");
  w.put<tui::View>(kFileOpenDialogKey, &open);
  tui::ColorDialog colors(tui::Point(5, 2), tui::kAppPaletteSize, tui::StandardColorGroups());
  w.put<tui::View>(kColorSelectDialogKey, &colors);
  struct Win {
    const char* key;
    uint16_t find;
  };
  const Win wins[] = {{kToDoWindowKey, cmFindToDoWindow},       {kExpenseWindowKey, cmFindExpenseWindow},
                      {kWorkLogWindowKey, cmFindWorkLogWindow}, {kApptWindowKey, cmFindAppointmentWindow},
                      {kTimeWindowKey, cmFindTimeWindow},       {kProjectWindowKey, cmFindProjectWindow},
                      {kNameWindowKey, cmFindNameWindow}};
  int y = 1;
  for (const Win& win : wins) {
    FakeRecordWindow fw(tui::Rect(2 + y, y, 40 + y, 12 + y), win.key, win.find);
    w.put<tui::View>(win.key, &fw);
    ++y;
  }
  tui::MemoryStream out;
  w.write(out);
  return std::make_unique<tui::ResourceFile>(std::make_unique<tui::MemoryStream>(out.takeBytes()));
}

// Runs the test in a fresh current directory (tables, desktop and help
// files land there).
class InTempDir {
 public:
  InTempDir() {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(dir.path().c_str()) != 0) ADD_FAILURE() << "chdir " << dir.path();
  }
  ~InTempDir() {
    if (chdir(old_.c_str()) != 0) ADD_FAILURE() << "chdir back";
  }
  TempDir dir;

 private:
  std::string old_;
};

class PlannerAppTest : public ::testing::Test {
 public:
  void TearDown() override { app.reset(); }
  // The application with the test resources; resident so that no about
  // dialog is waiting.
  void Start(PlannerStart start = {}) {
    app = std::make_unique<PlannerApp>(TestResources(), &screen, start);
    app->endProgram = [this](int code) { endCode = code; };
    app->flush();
  }
  // Handles scripted input until the script is used up, then renders.
  void Pump() {
    while (!screen.scriptEmpty()) {
      tui::Event e;
      app->getEvent(e);
      if (e.what != tui::evNothing) app->handleEvent(e);
    }
    for (int i = 0; i < 16; ++i) {
      tui::Event e;
      app->getEvent(e);
      if (e.what == tui::evNothing) break;
      app->handleEvent(e);
    }
    app->flush();
  }
  void Command(uint16_t c) {
    tui::Event e = tui::Event::command(c);
    app->handleEvent(e);
    app->flush();
  }
  // The desktop's windows, front first.
  std::vector<FakeRecordWindow*> Windows() const {
    std::vector<FakeRecordWindow*> out;
    for (tui::View* v : app->desktop->subviews()) {
      if (auto* w = dynamic_cast<FakeRecordWindow*>(v)) out.push_back(w);
    }
    return out;
  }
  // True when `text` is on the screen at the moment the script reaches this
  // step (inside a modal run).
  void ExpectOnScreenThen(const std::string& text, bool* seen) {
    screen.pushCall([this, text, seen] { *seen = screen.find(text); });
  }

  InTempDir cwd;
  tui::HeadlessScreen screen{80, 25};
  std::unique_ptr<PlannerApp> app;
  int endCode = -1;
};

}  // namespace calvora::shell::testing
