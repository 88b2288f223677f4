/*
 * Runs a help window on the test screen: each test starts from a freshly compiled source shown at
 * context 1, then sends keys or clicks or calls the viewer directly. Results are read from the
 * viewer's fields, the screen or the modal run's return value. Pushed input needs pump() and
 * direct calls need app->flush() before the screen is checked.
 */
#include "tui/help_window.h"

#include "platform/terminal/key_codes.h"
#include "tui/help_source.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

// Indented lines stand as they are, so the Keys text takes 23 lines; with the title and the empty
// line after it the layout has 25, too many to show at once. The explicit numbers are the contexts
// the tests compare with.
constexpr const char* kSource =
    ".topic Start=1\n"
    ".title Getting started\n"
    "Read about {the calendar:Calendar} or {keys:Keys}.\n"
    ".topic Calendar=4\n"
    "The calendar shows a month. Back to {Start}.\n"
    ".topic Keys=5\n"
    "Line 1\n\n  Line 3\n\n  Line 5\n\n  Line 7\n\n  Line 9\n\n  Line 11\n\n  Line 13\n\n  Line 15\n\n"
    "  Line 17\n\n  Line 19\n\n  Line 21\n\n  Line 23\n";

class HelpWindowTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    HelpCompileResult r = CompileHelp(kSource, "test");
    ASSERT_TRUE(r.ok());
    auto file = std::make_unique<HelpFile>(std::make_unique<MemoryStream>(r.file));
    auto w = std::make_unique<HelpWindow>(std::move(file), 1, app->desktop->size);
    // Taken before the move; the desktop owns the window afterwards.
    window = w.get();
    app->desktop->insert(std::move(w));
    app->flush();
  }
  HelpViewer* viewer() { return window->viewer; }
  HelpWindow* window = nullptr;
};

TEST_F(HelpWindowTest, ShowsTheTopicWithItsReferencesHighlighted) {
  EXPECT_TRUE(screen.find("Getting started"));
  int x = 0, y = 0;
  ASSERT_TRUE(screen.find("Read about the calendar or keys.", &x, &y));
  uint8_t text = screen.attr(x, y);
  // "Read about " is 11 characters long, and "the calendar or " adds 16, which puts "keys" at 27.
  uint8_t selected = screen.attr(x + 11, y);  // "the calendar"
  uint8_t keyword = screen.attr(x + 27, y);   // "keys"
  EXPECT_EQ(text, 0x30);                      // the help window's entries of the colour palette
  // The viewer uses this colour only while focused, so the check covers the focus too.
  EXPECT_EQ(selected, 0x1E);
  EXPECT_EQ(keyword, 0x3E);
  EXPECT_TRUE(screen.find("Help"));
}

TEST_F(HelpWindowTest, TabMovesEnterFollowsBackspaceGoesBack) {
  screen.pushKey(kbTab);
  pump();
  EXPECT_EQ(viewer()->selected, 1);
  // This Tab goes from 1 to 0 and the Shift+Tab from 0 back to 1, so wrapping is tested in both
  // directions.
  screen.pushKey(kbTab);  // wraps around
  screen.pushKey(kbShiftTab);
  pump();
  EXPECT_EQ(viewer()->selected, 1);
  screen.pushKey(kbEnter);
  pump();
  EXPECT_EQ(viewer()->context, 5);
  EXPECT_TRUE(screen.find("Line 1"));
  screen.pushKey(kbBack);
  pump();
  EXPECT_EQ(viewer()->context, 1);
  EXPECT_EQ(viewer()->selected, 1);  // where the user left it
  // Following one reference recorded one place, and Backspace used it up.
  EXPECT_FALSE(viewer()->goBack());
}

TEST_F(HelpWindowTest, AClickOnAReferenceFollowsIt) {
  int x = 0, y = 0;
  ASSERT_TRUE(screen.find("the calendar", &x, &y));
  screen.pushClick(x + 2, y);
  pump();
  EXPECT_EQ(viewer()->context, 4);
  EXPECT_TRUE(screen.find("The calendar shows a month."));
}

TEST_F(HelpWindowTest, ScrollsALongTopicAndShowsTheIndex) {
  viewer()->switchTo(5, true);
  app->flush();
  EXPECT_FALSE(screen.find("Line 23"));
  screen.pushKey(kbPgDn);
  screen.pushKey(kbPgDn);
  pump();
  EXPECT_TRUE(screen.find("Line 23"));
  EXPECT_FALSE(screen.find("Line 1 "));
  EXPECT_GT(viewer()->delta.y, 0);
  screen.pushKey(kbCtrlPgUp);
  pump();
  EXPECT_EQ(viewer()->delta.y, 0);
  screen.pushKey(kbShiftF1);
  pump();
  EXPECT_TRUE(screen.find("Getting started"));
  EXPECT_TRUE(screen.find("Index"));
  // One reference for each topic in kSource; the index does not list itself.
  EXPECT_EQ(viewer()->layout.refs.size(), 3u);
}

// Wrapped text keeps a blank column before the scroll bar (it touched it).
TEST_F(HelpWindowTest, WrappedTextKeepsClearOfTheScrollBar) {
  HelpViewer* v = viewer();
  ASSERT_NE(v, nullptr);
  for (const auto& line : v->layout.lines) EXPECT_LT(static_cast<int>(line.size()), v->size.x) << line;
  // A first line that fills the viewer's width exactly, then more words.
  const int width = v->size.x;
  ASSERT_GT(width, 10);
  // The a's, a blank and "bbbbb" make (width - 6) + 1 + 5 = width characters, so "bbbbb" would fit
  // only if the blank column were given up.
  std::string words = std::string(static_cast<size_t>(width - 6), 'a') + " bbbbb more words to wrap";
  HelpCompileResult r = CompileHelp(".topic Long=1\n" + words + "\n", "long");
  ASSERT_TRUE(r.ok());
  auto file = std::make_unique<HelpFile>(std::make_unique<MemoryStream>(r.file));
  auto w = std::make_unique<HelpWindow>(std::move(file), 1, app->desktop->size);
  HelpViewer* lv = w->viewer;
  app->desktop->insert(std::move(w));
  app->flush();
  ASSERT_EQ(lv->size.x, width);
  ASSERT_GE(lv->layout.lines.size(), 2u);
  for (const auto& line : lv->layout.lines) {
    // Trailing blanks are not visible text and are cut before measuring. For a line of blanks
    // only, npos + 1 wraps to 0 and leaves an empty string.
    std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    EXPECT_LT(static_cast<int>(trimmed.size()), lv->size.x) << trimmed;
  }
}

TEST_F(HelpWindowTest, AnUnknownContextSaysSo) {
  // A file is open but has no context 99, which selects this message rather than the one for a
  // missing file.
  viewer()->switchTo(99, true);
  app->flush();
  EXPECT_TRUE(screen.find("No help available in this context."));
}

TEST_F(HelpWindowTest, EscEndsAModalRun) {
  // The caller now owns the window, so owned must live until the modal run ends. The Tab queued
  // before Esc must not end that run.
  std::unique_ptr<View> owned = app->desktop->remove(window);
  screen.pushKey(kbTab);
  screen.pushKey(kbEsc);
  EXPECT_EQ(app->executeDialog(owned.get()), cmCancel);
}

}  // namespace
}  // namespace calvora::tui
