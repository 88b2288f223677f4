// tui-demo as the framework's showcase, end to end: every ready-made view
// opens from the menus, F1 shows the help topic of what has the focus, the
// gadgets run, input lines keep a history.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

// Gives each test its own temporary directory and terminal session. A test calls start(), sends
// keys and ends with quit(). A failed ASSERT_ inside one of these helpers returns from the helper
// alone, so the tests wrap each call in ASSERT_NO_FATAL_FAILURE to stop there too.
class Showcase : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, "tui-demo");
    path_ = path;
    // Written before the program starts, so that the file dialog has a known name to list and the
    // viewer a known text to show.
    std::ofstream(dir / "notes.txt") << "Notes for the viewer\nsecond line\n";
  }
  void start() {
    SessionOptions o;
    // The program runs in the temporary directory, which lets a test open notes.txt by its bare
    // name.
    o.cwd = dir.path();
    std::string error;
    ASSERT_TRUE(s.start(path_, {}, o, &error)) << error;
    ASSERT_TRUE(s.waitForText("F1 Help")) << s.text();
    ASSERT_TRUE(s.waitStable());
  }
  void quit() {
    ASSERT_TRUE(s.press("Alt+X"));
    auto st = s.waitExit();
    ASSERT_TRUE(st.has_value()) << s.text();
    EXPECT_EQ(st->code, 0);
  }
  // Presses each key in turn, waiting for the screen to settle after each.
  void keys(const std::vector<const char*>& names) {
    for (const char* k : names) {
      ASSERT_TRUE(s.press(k)) << k;
      ASSERT_TRUE(s.waitStable()) << k;
    }
  }
  TempDir dir;
  PtySession s;
  std::string path_;
};

TEST_F(Showcase, EveryReadyMadeViewOpensAndCloses) {
  // Views that are windows close with Alt+F3, dialogs with Esc. The text in `shows` must not stand
  // anywhere else on the screen, or the wait for its disappearance would time out.
  struct Case {
    const char* what;
    std::vector<const char*> open;
    const char* shows;  // a text only that view has
    std::vector<const char*> close;
  } cases[] = {
      {"file dialog", {"Alt+F", "o"}, "Open a file", {"Esc"}},
      {"change-directory dialog", {"Alt+F", "c"}, "Change Directory", {"Esc"}},
      {"calculator", {"Alt+T", "c"}, "Calculator", {"Alt+F3"}},
      {"calendar", {"Alt+T", "a"}, "Su Mo Tu We Th Fr Sa", {"Alt+F3"}},
      {"colour dialog", {"Alt+O", "c"}, "Foreground", {"Esc"}},
      {"mouse options", {"Alt+O", "m"}, "Mouse options", {"Esc"}},
      {"help index", {"Alt+H", "i"}, "Index", {"Esc"}},
  };
  ASSERT_NO_FATAL_FAILURE(start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These keys go out without a wait in between, unlike those sent by keys(), so the menu letter
    // may arrive before the menu is drawn.
    for (const char* k : c.open) ASSERT_TRUE(s.press(k)) << k;
    ASSERT_TRUE(s.waitForText(c.shows)) << s.text();
    ASSERT_TRUE(s.waitStable());
    for (const char* k : c.close) ASSERT_TRUE(s.press(k)) << k;
    // The view must be gone before the next case starts, since the cases share one session.
    ASSERT_TRUE(s.waitForNoText(c.shows)) << s.text();
  }
  ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(Showcase, TheCalculatorCountsAndTheFileDialogOpensAViewer) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(keys({"Alt+T", "c"}));
  s.type("12*3=");
  // The blanks around the number keep a longer one, such as 136 or 360, from matching.
  ASSERT_TRUE(s.waitForText(" 36 ")) << s.text();
  ASSERT_NO_FATAL_FAILURE(keys({"Alt+F3", "Alt+F", "o"}));
  ASSERT_TRUE(s.waitForText("notes.txt")) << s.text();  // listed
  s.type("notes.txt");
  ASSERT_TRUE(s.press("Enter"));
  ASSERT_TRUE(s.waitForText("Notes for the viewer")) << s.text();
  EXPECT_NE(s.text().find("second line"), std::string::npos);
  // A file that cannot be read says so and opens nothing.
  ASSERT_NO_FATAL_FAILURE(keys({"Alt+F", "o"}));
  s.type("missing.txt");
  ASSERT_TRUE(s.press("Enter"));
  ASSERT_TRUE(s.waitForText("Cannot read the file")) << s.text();
  // Dismisses the message box, so that quit() starts from the desktop and the viewer.
  ASSERT_NO_FATAL_FAILURE(keys({"Enter"}));
  ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(Showcase, F1ShowsTheTopicOfWhatHasTheFocus) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Each case must leave the desktop as it found it, because the next one runs in the same
  // session.
  struct Case {
    const char* what;
    std::vector<const char*> before;  // brings the view up
    const char* topic;
    std::vector<const char*> after;  // takes it away again
  } cases[] = {
      {"desktop", {}, "Text-mode framework demo", {}},
      {"dialog", {"F2"}, "The dialog with every control", {"Esc"}},
      {"list window", {"F3"}, "List windows", {"Alt+F3"}},
      {"open menu", {"Alt+T"}, "The Tools menu", {"Esc"}},
      {"calendar", {"Alt+T", "a"}, "The calendar", {"Alt+F3"}},
      {"colour dialog", {"Alt+O", "c"}, "Choose a group and an item", {"Esc"}},
      {"mouse options", {"Alt+O", "m"}, "swaps the buttons", {"Esc"}},
      {"file dialog", {"Alt+F", "o"}, "A name with * or ?", {"Esc"}},
      {"moving a window", {"F3", "Ctrl+F5"}, "Moving a window", {"Esc", "Alt+F3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(keys(c.before));
    ASSERT_TRUE(s.press("F1"));
    ASSERT_TRUE(s.waitForText(c.topic)) << s.text();
    EXPECT_NE(s.text().find("Help"), std::string::npos);
    // This Esc closes the help only. For "moving a window" the Esc in `after` then ends the move,
    // and Alt+F3 closes the list window.
    ASSERT_NO_FATAL_FAILURE(keys({"Esc"}));
    ASSERT_TRUE(s.waitForNoText(c.topic)) << s.text();
    for (const char* k : c.after) ASSERT_NO_FATAL_FAILURE(keys({k}));
  }
  ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(Showcase, GadgetsShowTheTimeAndTheFreeMemory) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Checks the form hh:mm:ss, not the value; the `$` requires the clock to be the last text of the
  // top row.
  EXPECT_TRUE(std::regex_search(s.row(0), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$"))) << s.row(0);
  // Rows count from 0, so this is the 25th. A question mark before the K passes as well as a
  // digit.
  EXPECT_TRUE(std::regex_search(s.row(24), std::regex("[0-9?]K$"))) << s.row(24);
  ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_F(Showcase, TheNameLineKeepsItsHistory) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(keys({"F2"}));
  s.type("Ann");
  ASSERT_NO_FATAL_FAILURE(keys({"Enter"}));
  ASSERT_TRUE(s.waitForText("Chosen: Ann")) << s.text();
  // The first key closes the message box, the second opens the dialog again.
  ASSERT_NO_FATAL_FAILURE(keys({"Enter", "F2"}));
  ASSERT_NO_FATAL_FAILURE(keys({"Ctrl+Y"}));  // empties the line
  // With the name gone from the whole screen, the next match can only come from the history list.
  ASSERT_TRUE(s.waitForNoText("Ann")) << s.text();
  ASSERT_NO_FATAL_FAILURE(keys({"Down"}));  // the history list
  ASSERT_TRUE(s.waitForText("Ann")) << s.text();
  // The first Enter takes the entry from the list into the line, the second accepts the dialog.
  ASSERT_NO_FATAL_FAILURE(keys({"Enter", "Enter"}));
  ASSERT_TRUE(s.waitForText("Chosen: Ann")) << s.text();
  ASSERT_NO_FATAL_FAILURE(keys({"Enter"}));
  ASSERT_NO_FATAL_FAILURE(quit());
}

// The colour dialog changes the demo's own colours while it is open, and
// Cancel puts them back.
TEST_F(Showcase, ColoursChangeLiveAndCancelRestoresThem) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The probe cell has to lie on the bare desktop, clear of the dialog; otherwise its colour would
  // change just by being covered.
  uint8_t desk = s.cell(0, 2).pcAttribute();
  // Group Desktop, item Color, then the foreground selector one step on.
  ASSERT_NO_FATAL_FAILURE(keys({"Alt+O", "c", "Alt+F", "Right"}));
  // Read while the dialog is still open, which is what shows that the change is live.
  uint8_t changed = s.cell(0, 2).pcAttribute();
  EXPECT_NE(changed, desk) << s.text();
  ASSERT_NO_FATAL_FAILURE(keys({"Esc"}));
  EXPECT_EQ(s.cell(0, 2).pcAttribute(), desk);
  ASSERT_NO_FATAL_FAILURE(quit());
}

}  // namespace
}  // namespace calvora::e2e
