// tui-demo end to end: the framework's demonstration program in a
// pseudo-terminal, driven by keys and mouse as a person would.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

class TuiDemo : public testing::Test {
 protected:
  // A skip in SetUp() stops the test body; one inside start() would not.
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, "tui-demo");
    path_ = path;
  }
  void start(SessionOptions o = {}) {
    std::string error;
    ASSERT_TRUE(s.start(path_, {}, o, &error)) << error;
    ASSERT_TRUE(s.waitForText("Alt+X Exit")) << s.text();
    ASSERT_TRUE(s.waitStable());
  }
  void expectExit0() {
    auto st = s.waitExit();
    ASSERT_TRUE(st.has_value()) << s.text();
    EXPECT_TRUE(st->exited());
    EXPECT_EQ(st->code, 0);
  }
  PtySession s;
  std::string path_;
};

TEST_F(TuiDemo, AltXQuitsWithExitCode0) {
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_NE(s.row(0).find("File"), std::string::npos) << s.row(0);
  ASSERT_TRUE(s.press("Alt+X"));
  expectExit0();
}

TEST_F(TuiDemo, F10OpensTheMenuAndEscClosesIt) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(s.press("F10"));
  ASSERT_TRUE(s.press("Enter"));
  ASSERT_TRUE(s.waitForText("List window")) << s.text();
  ASSERT_TRUE(s.press("Esc"));  // one Esc leaves the bar too
  ASSERT_TRUE(s.waitForNoText("List window")) << s.text();
  ASSERT_TRUE(s.press("F3"));  // a hot key of the desktop, not of the bar
  ASSERT_TRUE(s.waitForText("Fruit 1")) << s.text();
  // Alt+letter opens a title; its item letter runs the command.
  ASSERT_TRUE(s.press("Alt+B"));
  ASSERT_TRUE(s.waitForText("Confirmation"));
  ASSERT_TRUE(s.press("e"));
  ASSERT_TRUE(s.waitForText("Something failed.")) << s.text();
  ASSERT_TRUE(s.press("Enter"));
  ASSERT_TRUE(s.waitForNoText("Something failed."));
  ASSERT_TRUE(s.press("Alt+X"));
  expectExit0();
}

TEST_F(TuiDemo, HotKeysWorkWhileTheMenuIsOpen) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(s.press("F10"));  // the bar, no box
  ASSERT_TRUE(s.waitStable());
  ASSERT_TRUE(s.press("F2"));
  ASSERT_TRUE(s.waitForText("Every control")) << s.text();
  ASSERT_TRUE(s.press("Esc"));
  ASSERT_TRUE(s.waitForNoText("Every control"));
  ASSERT_TRUE(s.press("Alt+W"));  // a box open
  ASSERT_TRUE(s.waitForText("Cascade"));
  ASSERT_TRUE(s.press("F10"));  // leaves the menu
  ASSERT_TRUE(s.waitForNoText("Cascade")) << s.text();
  ASSERT_TRUE(s.press("Alt+F"));
  ASSERT_TRUE(s.waitForText("List window"));
  ASSERT_TRUE(s.press("Alt+X"));
  expectExit0();
}

TEST_F(TuiDemo, DialogControlsByKeysAndMouse) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(s.press("F2"));
  ASSERT_TRUE(s.waitForText("Every control")) << s.text();
  ASSERT_TRUE(s.waitStable());
  s.type("Zoe");
  ASSERT_TRUE(s.press("Alt+U"));  // Underline check box
  // Click on "Large" in the radio buttons.
  auto large = s.screen().find("Large");
  ASSERT_TRUE(large.has_value()) << s.text();
  ASSERT_TRUE(s.click(large->first, large->second));
  ASSERT_TRUE(s.waitStable());
  // Click on "Cherry" in the list.
  auto cherry = s.screen().find("Cherry");
  ASSERT_TRUE(cherry.has_value()) << s.text();
  ASSERT_TRUE(s.click(cherry->first, cherry->second));
  ASSERT_TRUE(s.waitStable());
  ASSERT_TRUE(s.press("Enter"));
  ASSERT_TRUE(s.waitForText("Chosen: Zoe")) << s.text();
  EXPECT_TRUE(s.waitForText("large underline, Cherry")) << s.text();
  // OK by a click on the box's button.
  auto ok = s.screen().find("OK");
  ASSERT_TRUE(ok.has_value());
  ASSERT_TRUE(s.click(ok->first, ok->second));
  ASSERT_TRUE(s.waitForNoText("Chosen:")) << s.text();
  // Esc cancels the dialog: the name typed is not kept.
  ASSERT_TRUE(s.press("F2"));
  ASSERT_TRUE(s.waitForText("Every control"));
  s.type("X");
  ASSERT_TRUE(s.press("Esc"));
  ASSERT_TRUE(s.waitForNoText("Every control"));
  ASSERT_TRUE(s.press("Alt+X"));
  expectExit0();
}

TEST_F(TuiDemo, ListWindowsZoomMoveAndClose) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(s.press("F3"));
  ASSERT_TRUE(s.waitForText("Fruit 1"));
  ASSERT_TRUE(s.press("F3"));
  ASSERT_TRUE(s.waitForText("Fruit 2"));
  ASSERT_TRUE(s.press("F5"));  // zoom: the frame's top line is row 1
  ASSERT_TRUE(s.waitStable());
  EXPECT_NE(s.row(1).find("Fruit 2"), std::string::npos) << s.text();
  EXPECT_EQ(s.row(1).rfind("\u2554", 0), 0u) << s.row(1);
  ASSERT_TRUE(s.press("F5"));
  ASSERT_TRUE(s.press("F6"));  // Fruit 1 to the front
  ASSERT_TRUE(s.waitStable());
  auto title = s.screen().find("Fruit 1");
  ASSERT_TRUE(title.has_value());
  // Drag the window by its title three columns right, two rows down.
  ASSERT_TRUE(s.mouseDown(title->first, title->second));
  ASSERT_TRUE(s.mouseMove(title->first + 3, title->second + 2));
  ASSERT_TRUE(s.mouseUp(title->first + 3, title->second + 2));
  ASSERT_TRUE(s.waitStable());
  auto moved = s.screen().find("Fruit 1");
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->first, title->first + 3);
  EXPECT_EQ(moved->second, title->second + 2);
  ASSERT_TRUE(s.press("Alt+F3"));
  ASSERT_TRUE(s.waitForNoText("Fruit 1")) << s.text();
  EXPECT_TRUE(s.waitForText("Fruit 2"));
  ASSERT_TRUE(s.press("Alt+X"));
  expectExit0();
}

TEST_F(TuiDemo, ResizedTerminalIsLaidOutAgain) {
  ASSERT_NO_FATAL_FAILURE(start());
  s.resize(100, 30);
  ASSERT_TRUE(s.waitStable());
  EXPECT_NE(s.row(29).find("Alt+X Exit"), std::string::npos) << s.text();
  ASSERT_TRUE(s.press("Alt+X"));
  expectExit0();
}

TEST_F(TuiDemo, NoColorStillSetsInputFieldsApart) {
  SessionOptions o;
  o.env = {"NO_COLOR=1"};
  ASSERT_NO_FATAL_FAILURE(start(o));
  ASSERT_TRUE(s.press("F2"));
  ASSERT_TRUE(s.waitForText("Every control"));
  ASSERT_TRUE(s.waitStable());
  // The cursor is in the empty name field; the row above is the dialog.
  CursorInfo c = s.cursor();
  EXPECT_NE(s.cell(c.x, c.y).pcAttribute() & 0x70, s.cell(c.x, c.y - 1).pcAttribute() & 0x70) << s.text();
  ASSERT_TRUE(s.press("Esc"));
  ASSERT_TRUE(s.press("Alt+X"));
  expectExit0();
}

// Where the screen cannot be driven it says why in one line and fails,
// before it touches the terminal (no alternate screen, no mouse reporting).
TEST_F(TuiDemo, RefusesWhatCannotShowAFullScreen) {
  struct Case {
    std::vector<std::string> env;
    bool redirect;  // standard output to /dev/null
    const char* reason;
  } cases[] = {
      {{"TERM=dumb"}, false, "TERM=dumb"},
      {{"TERM"}, false, "TERM is not set"},
      {{}, true, "standard output is not a terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    PtySession p;
    SessionOptions o;
    o.env = c.env;
    std::string error;
    if (c.redirect) {
      ASSERT_TRUE(p.start("/bin/sh", {"-c", "exec \"$0\" >/dev/null", path_}, o, &error)) << error;
    } else {
      ASSERT_TRUE(p.start(path_, {}, o, &error)) << error;
    }
    auto st = p.waitExit();
    ASSERT_TRUE(st.has_value()) << p.text();
    EXPECT_TRUE(st->exited());
    EXPECT_NE(st->code, 0);
    EXPECT_NE(p.text().find(c.reason), std::string::npos) << p.text();
    EXPECT_EQ(p.text().find("Alt+X"), std::string::npos) << p.text();
  }
}

}  // namespace
}  // namespace calvora::e2e
