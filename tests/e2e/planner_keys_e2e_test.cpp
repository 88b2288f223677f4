// Keys where a person meets them, in the built calvora in a pseudo-terminal:
// letters typed in a record window find lines and never press its buttons,
// and Alt+letter of a menu title opens that menu with a window in front.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/planner_e2e_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

class PlannerKeysE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, "calvora");
    ASSERT_NO_FATAL_FAILURE(StartPlanner(s, path, data.path()));
  }
  void TearDown() override {
    if (s && s->running()) {
      s->press("Alt+X");
      s->waitExit();
    }
  }
  void Press(const char* key) { ASSERT_TRUE(s->press(key)) << key; }
  bool Shows(const std::string& text) { return s->waitForText(text) && s->waitStable(); }
  // A name through the names window's Add: Name first, Sort name last.
  void AddName(const std::string& name, const std::string& sort) {
    Press("Ins");
    ASSERT_TRUE(Shows(" Name ")) << s->text();
    s->type(name);
    for (int i = 0; i < 8; ++i) Press("Tab");
    s->type(sort);
    ASSERT_TRUE(s->waitStable());
    Press("Alt+O");
    ASSERT_TRUE(s->waitForText(name)) << s->text();
    ASSERT_TRUE(s->waitStable());
  }
  int RowOf(const std::string& text) const {
    for (int y = 0; y < 25; ++y) {
      if (s->row(y).find(text) != std::string::npos) return y;
    }
    return -1;
  }

  TempDir data;
  std::unique_ptr<PtySession> s;
};

// "lo" in the names window: before, "o" pressed Ok and the window closed.
// Now the letters search the sort names, show above the list, and the
// window stays; "d" asks no "Delete:" either.
TEST_F(PlannerKeysE2e, LettersInTheNamesWindowFindAndPressNoButton) {
  Press("F9");
  ASSERT_TRUE(Shows(" Names ")) << s->text();
  AddName("Zoe Adams", "ADAMS");
  AddName("Ann Lopez", "LOPEZ");
  s->type("lo");
  ASSERT_TRUE(s->waitStable());
  EXPECT_TRUE(s->waitForText(" Names ")) << "the window closed:\n" << s->text();
  EXPECT_TRUE(s->waitForText("lo  ")) << s->text();
  s->type("d");
  ASSERT_TRUE(s->waitStable());
  EXPECT_EQ(RowOf("Delete:"), -1) << s->text();
  EXPECT_TRUE(s->waitForText(" Names ")) << s->text();
  // Enter on the found line moves to the buttons in this window; Alt+E edits
  // the line the letters found.
  Press("Alt+E");
  ASSERT_TRUE(Shows(" Name ")) << s->text();
  EXPECT_NE(s->text().find("Ann Lopez"), std::string::npos);
  Press("Esc");
  ASSERT_TRUE(s->waitStable());
}

// Alt+O with a record window in front opens the Options menu (it used to
// press the window's Ok and close it); Esc leaves the window as it was.
TEST_F(PlannerKeysE2e, AltOOpensOptionsWithARecordWindowInFront) {
  Press("F2");
  ASSERT_TRUE(Shows("Things To Do")) << s->text();
  Press("Alt+O");
  ASSERT_TRUE(Shows("Save desktop")) << s->text();
  EXPECT_TRUE(s->waitForText("Delete")) << "the window closed:\n" << s->text();
  Press("Esc");
  ASSERT_TRUE(s->waitForNoText("Save desktop")) << s->text();
  EXPECT_TRUE(s->waitForText("Things To Do")) << s->text();
  // Alt+K is the window's Ok: it closes it.
  Press("Alt+K");
  EXPECT_TRUE(s->waitForNoText("Things To Do")) << s->text();
}

}  // namespace
}  // namespace calvora::e2e
