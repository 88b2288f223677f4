/*
 * Runs real message boxes against a scripted screen. Each box blocks until it is answered, so a
 * test first queues its keys and then makes the call. A queued callback runs inside the modal
 * loop, in its place among the keys, and is how a test looks at the box while it is still up. The
 * layout test needs no screen and calls layoutText directly.
 */
#include "tui/message_box.h"

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/static_text.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

using MessageBoxTest = TuiTest;

TEST(LayoutText, CentresBreaksAndWraps) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
    std::vector<bool> centred;
  };
  // The cases fix some finer points: a word longer than the width is split, \r\n is one break but
  // \n\r is two and leaves an empty line, and centring carries over to the wrapped lines of the
  // same paragraph.
  const Case cases[] = {
      {"one\rtwo", 10, {"one", "two"}, {false, false}},
      {"\x03"
       "mid\rleft",
       10,
       {"mid", "left"},
       {true, false}},
      {"alpha beta gamma", 11, {"alpha beta", "gamma"}, {false, false}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}, {false, false, false}},
      {"a\r\nb\n\rc", 5, {"a", "b", "", "c"}, {false, false, false, false}},
      {"\x03"
       "long centred text",
       8,
       {"long", "centred", "text"},
       {true, true, true}},
  };
  for (const Case& c : cases) {
    std::vector<bool> centred;
    EXPECT_EQ(layoutText(c.text, c.width, &centred), c.lines) << c.text;
    EXPECT_EQ(centred, c.centred) << c.text;
  }
}

TEST_F(MessageBoxTest, ShowsKindTextAndButtonsAndReturnsTheAnswer) {
  struct Case {
    uint16_t options;
    uint16_t key;
    const char* title;
    const char* buttons;
    uint16_t expected;
  };
  // Enter takes the default button, which is the first one, while a button's letter works both
  // with Alt and alone.
  const Case cases[] = {
      {mfError | mfOKButton, kbEnter, " Error ", "OK", cmOK},
      {mfWarning | mfOKCancel, kbEsc, " Warning ", "Cancel", cmCancel},
      {mfInformation | mfOKButton, kbAltO, " Information ", "OK", cmOK},
      {mfConfirmation | mfYesNoCancel, 'n', " Confirm ", "No", cmNo},
      {mfConfirmation | mfYesButton | mfNoButton, kbEnter, " Confirm ", "Yes", cmYes},
  };
  for (const Case& c : cases) {
    std::string screenText;
    // Queued ahead of the key, because the key ends the box.
    screen.pushCall([&] {
      app->flush();
      for (int y = 0; y < 25; ++y) screenText += row(y) + "\n";
    });
    screen.pushKey(c.key);
    // The literal is split because C and e are hex digits and would be read as part of the \x03
    // escape.
    EXPECT_EQ(messageBox("\x03"
                         "Centred line\rsecond line",
                         c.options),
              c.expected)
        << c.title;
    EXPECT_NE(screenText.find(c.title), std::string::npos) << c.title;
    EXPECT_NE(screenText.find(c.buttons), std::string::npos) << c.title;
    // 40 columns wide, centred on the desktop: text area columns 23-57.
    int x = -1, y = -1;
    ASSERT_TRUE(screen.find("Centred line", &x, &y));
    // The box starts at column 20 and its text 3 further in. The 12 characters of the line leave
    // 23 of 35 columns, half of which is 11, so x is 34.
    EXPECT_EQ(x, 23 + (35 - 12) / 2);
    EXPECT_EQ(screen.text(23, y + 1, 11), "second line");
  }
}

TEST_F(MessageBoxTest, RunsWithTheHelpContextTheApplicationSet) {
  for (uint16_t ctx : {uint16_t{0}, uint16_t{80}}) {
    messageBoxHelpCtx = ctx;
    // Differs from both contexts tried, so a callback that did not run would fail the test.
    uint16_t seen = 0xFFFF;
    screen.pushCall([&] { seen = app->currentHelpCtx(); });
    screen.pushKey(kbEnter);
    messageBox("Text", mfError | mfOKButton);
    EXPECT_EQ(seen, ctx);
  }
  // The context is a global, so it is put back for the tests that follow.
  messageBoxHelpCtx = 0;
}

TEST_F(MessageBoxTest, LongMessagesMakeATallerBox) {
  std::string text;
  // Ten lines need a box of 15 rows; the minimum of 9 rows would show just 4 of them.
  for (int i = 0; i < 10; ++i) text += "line\r";
  int lastLine = -1;
  screen.pushCall([&] {
    app->flush();
    for (int y = 0; y < 25; ++y) {
      if (row(y).find("line") != std::string::npos) lastLine = y;
    }
  });
  screen.pushKey(kbEnter);
  messageBox(text, mfInformation | mfOKButton);
  int first = -1;
  screen.find("line", nullptr, &first);
  EXPECT_EQ(lastLine - first, 9);
}

TEST_F(MessageBoxTest, InputBoxEditsTheTextOnlyOnOk) {
  std::string text = "old";
  screen.pushText("new");
  screen.pushKey(kbEnter);
  EXPECT_EQ(inputBox("Name", "~N~ame", text, 10), cmOK);
  EXPECT_EQ(text, "new");
  screen.pushText("other");
  screen.pushKey(kbEsc);
  EXPECT_EQ(inputBox("Name", "~N~ame", text, 10), cmCancel);
  EXPECT_EQ(text, "new");
  // End drops the selection, so the typing is appended. The 3 characters of "new" leave room for 7
  // of the 11 typed.
  screen.pushKey(kbEnd);
  screen.pushText("12345678901");  // cut at the limit
  screen.pushKey(kbEnter);
  inputBox("Name", "~N~ame", text, 10);
  EXPECT_EQ(text, "new1234567");
}

}  // namespace
}  // namespace calvora::tui
