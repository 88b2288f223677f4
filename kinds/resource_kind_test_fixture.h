// For the kinds whose editors come from the resource file (projects,
// names): the kinds' test fixture with a resource file built in memory from
// the kinds' own entries, and the record windows opened from it.
#pragma once
#include <memory>
#include <string>

#include "kinds/kind_test_fixture.h"
#include "shell/planner_resources.h"
#include "tui/dialog.h"
#include "tui/input_line.h"
#include "tui/resource_file.h"

namespace calvora::kinds::testing {

class ResourceKindTest : public KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    resources = BuildResources();
    ASSERT_TRUE(resources->ok());
    shell::SetPlannerResources(resources.get());
  }
  void TearDown() override {
    shell::SetPlannerResources(nullptr);
    KindTest::TearDown();
  }

  // The kinds' entries; the one under `replaced` (when given) is a dialog
  // with a single input line instead, as a foreign or damaged copy holds it.
  static std::unique_ptr<tui::ResourceFile> BuildResources(const char* replaced = nullptr) {
    tui::ResourceFile::Writer w;
    for (const shell::ResourceEntry& e : KindResources()) {
      std::unique_ptr<tui::View> v = e.make();
      if (replaced != nullptr && e.key == std::string(replaced)) {
        auto d = std::make_unique<tui::Dialog>(tui::Rect(0, 0, 30, 8), "Other");
        d->insert(std::make_unique<tui::InputLine>(tui::Rect(2, 2, 20, 3), 5));
        v = std::move(d);
      }
      EXPECT_EQ(w.put<tui::View>(e.key, v.get()), tui::stOk) << e.key;
    }
    tui::MemoryStream out;
    EXPECT_EQ(w.write(out), tui::stOk);
    return std::make_unique<tui::ResourceFile>(std::make_unique<tui::MemoryStream>(out.takeBytes()));
  }

  // A record window of the resource file on the desktop, read, as the
  // application opens it.
  template <class W>
  W* OpenWindow(const char* key) {
    auto w = shell::LoadResourceViewAs<W>(key);
    EXPECT_NE(w, nullptr) << key;
    if (!w) return nullptr;
    W* raw = w.get();
    app->desktop->insert(std::move(w));
    raw->Reload();
    raw->select();
    return raw;
  }

  // Sends a command to a window (the modal editors it opens run the script).
  static void Command(tui::View* w, uint16_t cmd) {
    tui::Event e = tui::Event::command(cmd);
    w->handleEvent(e);
  }

  // Every line of a window's list at `width`.
  static std::vector<std::string> Lines(const shell::BrowserWindow* w, int width) {
    std::vector<std::string> out;
    for (int i = 0; w->list() && i < w->list()->count(); ++i) out.push_back(w->list()->itemText(i, width));
    return out;
  }

  bool Shown(const std::string& text) {
    app->flush();
    return screen.find(text);
  }

  std::unique_ptr<tui::ResourceFile> resources;
};

}  // namespace calvora::kinds::testing
