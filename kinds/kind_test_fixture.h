// Shared by the kinds' tests: tables in a fresh current directory, an
// application on a headless screen, every stream kind registered, and
// helpers that store records, read tables back, audit them, and answer the
// editor dialogs a test opens.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kinds/kinds.h"
#include "platform/terminal/key_codes.h"
#include "records/key_audit.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"
#include "records/table_frame.h"
#include "records/table_reader.h"
#include "shell/shell_streams.h"
#include "shell/working_date.h"
#include "store/table_check.h"
#include "tui/application.h"
#include "tui/dialog.h"
#include "tui/framework_kinds.h"
#include "tui/headless_screen.h"

namespace calvora::kinds::testing {

class KindTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    tui::RegisterFrameworkKinds();
    shell::RegisterShellStreams();
    RegisterKindStreams();
    app = std::make_unique<tui::Application>();
    app->attach(&screen);
    shell::SetWorkingDate(DayNumberOf(15, 1, 1992));
  }
  void TearDown() override {
    app.reset();
    TableFixture::TearDown();
  }

  // Stores `r` with its keys.
  template <class R>
  void Store(TableId id, const R& r) {
    TableFrame f(id);
    ASSERT_TRUE(f.ok());
    uint32_t n = 0;
    ASSERT_TRUE(InsertWithKeys(f.handle(), id, r.bytes(), n).ok());
  }
  // Every record of the table in key-1 order.
  template <class R>
  std::vector<R> Records(TableId id) {
    std::vector<R> out;
    TableFrame f(id);
    EXPECT_TRUE(f.ok());
    if (f.ok()) {
      EXPECT_TRUE(ReadTable(f.handle(), 1, out).ok());
    }
    return out;
  }
  // The table's structure and its keys are sound.
  void ExpectSound(TableId id) {
    {
      TableFrame f(id);
      ASSERT_TRUE(f.ok());
      uint32_t live = 0;
      EXPECT_EQ(AuditKeys(f.handle(), id, live), std::vector<std::string>{}) << TableName(id);
      EXPECT_EQ(CheckTable(f.handle()), std::vector<std::string>{}) << TableName(id);
    }
  }

  // The editor running now.
  static tui::Dialog* TopDialog() { return dynamic_cast<tui::Dialog*>(tui::Group::theTopView); }
  // The n-th control of kind T of the running dialog, in insertion order.
  template <class T>
  static T* Control(int n = 0) {
    tui::Dialog* d = TopDialog();
    if (d == nullptr) return nullptr;
    const auto& views = d->subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
      if (auto* t = dynamic_cast<T*>(*it); t != nullptr && n-- == 0) return t;
    }
    return nullptr;
  }
  // When the script reaches this step: `fill` sees the running dialog, then
  // OK (Alt+O) or Cancel (Esc) ends it.
  void Answer(std::function<void()> fill, bool ok = true) {
    screen.pushCall(std::move(fill));
    screen.pushKey(ok ? kbAltO : kbEsc);
  }
  void AnswerOk() { screen.pushKey(kbAltO); }
  void AnswerCancel() { screen.pushKey(kbEsc); }
  // Handles the scripted input at the top level until it is used up, and
  // what its handlers put, then renders.
  void Pump() {
    for (int idle = 0; idle < 16;) {
      tui::Event e;
      app->getEvent(e);
      if (e.what != tui::evNothing) {
        app->handleEvent(e);
      } else if (screen.scriptEmpty()) {
        ++idle;
      }
    }
    app->flush();
  }
  // True while the window is on the desktop.
  bool OnDesktop(const tui::View* w) const {
    for (tui::View* v : app->desktop->subviews()) {
      if (v == w) return true;
    }
    return false;
  }
  std::string Row(int y) {
    app->flush();
    return screen.row(y);
  }

  tui::HeadlessScreen screen{80, 25};
  std::unique_ptr<tui::Application> app;
};

}  // namespace calvora::kinds::testing
