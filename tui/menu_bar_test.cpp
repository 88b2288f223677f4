/*
 * Drives a MenuBar with queued keys and mouse input and checks which commands come out. Each test
 * queues its input on the screen first and then calls pump(), so the nested tracking loops of the
 * bar and its boxes read from that one queue. Chosen commands end up in a Recorder on the desktop,
 * whose list is compared with the expected one. Calls queued between inputs look at the screen
 * while a menu is still open.
 */
#include "tui/menu_bar.h"

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/menu_box.h"
#include "tui/status_line.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

// Numbered from 100 up because Recorder ignores lower commands.
constexpr uint16_t cmOpen = 100, cmSave = 101, cmDeep = 102, cmOff = 103, cmAbout = 104;

// Records the commands that reach the desktop.
struct Recorder : View {
  Recorder() : View(Rect(0, 0, 1, 1)) { options |= ofPostProcess; }
  void handleEvent(Event& e) override {
    if (e.what == evCommand && e.message.command >= 100) {
      seen.push_back(e.message.command);
      clearEvent(e);
    }
  }
  std::vector<uint16_t> seen;
};

class MenuBarTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    auto menu = std::make_shared<Menu>();
    // Off takes 'f' as its shortcut because Open already has 'o'. In the File box the separator is
    // item 2, More item 3 and Off item 4.
    menu->items = {
        subMenu("~F~ile",
                {menuItem("~O~pen", cmOpen, kbF3, 0, "F3"), menuItem("~S~ave", cmSave, kbF2, 0, "F2"),
                 menuSeparator(), subMenu("~M~ore", {menuItem("~D~eep", cmDeep)}),
                 menuItem("O~f~f", cmOff, kbF4, 0, "F4")}),
        subMenu("~H~elp", {menuItem("~A~bout", cmAbout)}),
    };
    app->remove(app->menuBar);  // the unique_ptr deletes it
    // The application's pointer must follow the replacement, since the old bar is gone after the
    // remove.
    app->menuBar = static_cast<MenuBar*>(app->insert(std::make_unique<MenuBar>(Rect(0, 0, 80, 1), menu)));
    recorder = app->desktop->add<Recorder>();
    // This changes the command set only; track() calls updateMenu to bring the item's disabled
    // flag into line.
    View::disableCommand(cmOff);
    app->flush();
  }
  Recorder* recorder = nullptr;
};

TEST_F(MenuBarTest, KeyboardPathsChooseCommands) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::vector<uint16_t> expected;
  };
  // In the separator case, Alt+F starts on Open (0), Down goes to Save (1), the next Down passes 2
  // and lands on More (3), and Right opens it. In the case with two Escs in a row, the first
  // already ends tracking, so the second and the 'o' meet a closed menu.
  const Case cases[] = {
      {"F10 then Enter opens File; Enter takes Open", {kbF10, kbEnter, kbEnter}, {cmOpen}},
      {"Alt+F and the item letter", {kbAltF, 's'}, {cmSave}},
      {"Down skips the separator; Right opens the sub-menu",
       {kbAltF, kbDown, kbDown, kbRight, kbEnter},
       {cmDeep}},
      {"Right moves to the next title", {kbAltF, kbRight, kbEnter}, {cmAbout}},
      {"Left wraps to the last title", {kbF10, kbLeft, kbEnter, 'a'}, {cmAbout}},
      {"a letter on the bar opens that title", {kbF10, 'h', kbEnter}, {cmAbout}},
      {"Alt+letter of another title while a box is open", {kbAltF, kbAltH, kbEnter}, {cmAbout}},
      {"Esc closes the box, a second Esc the bar", {kbAltF, kbEsc, kbEsc, 'o'}, {}},
      {"one Esc in a box leaves the bar", {kbAltF, kbEsc, kbF10, kbEnter, kbEnter}, {cmOpen}},
      {"Esc in a sub-menu closes only that one", {kbAltF, 'm', kbEsc, 'o'}, {cmOpen}},
      {"a disabled item is not chosen", {kbAltF, 'f', kbEsc, kbEsc}, {}},
      {"hot keys work while the menu is closed", {kbF2, kbF3}, {cmSave, cmOpen}},
      {"a hot key on the bar runs its command", {kbF10, kbF2}, {cmSave}},
      {"a hot key in an open box runs its command", {kbAltH, kbF3}, {cmOpen}},
      {"a hot key in a sub-menu runs its command", {kbAltF, 'm', kbF2}, {cmSave}},
      {"a disabled item's hot key does nothing", {kbAltF, kbF4, kbEsc, kbEsc}, {}},
  };
  for (const Case& c : cases) {
    recorder->seen.clear();
    for (uint16_t k : c.keys) screen.pushKey(k);
    pump();
    EXPECT_EQ(recorder->seen, c.expected) << c.what;
    // The cases share one application, so a menu left open would swallow the next case's keys.
    EXPECT_EQ(app->menuBar->current, -1) << c.what;
    EXPECT_EQ(MenuView::tracking, nullptr) << c.what;
  }
}

TEST_F(MenuBarTest, StatusLineCommandsReachThroughAnOpenMenu) {
  // The status line turns its keys into commands before the menu sees them:
  // F10 must still leave the menu, and another bound key close it and run.
  StatusDef def;
  // With F10 bound here, it arrives as a cmMenu command and takes the evCommand branches of the
  // bar and box loops, not their kbF10 tests.
  def.items = {{"~F9~ About", kbF9, cmAbout}, {"", kbF10, cmMenu}};
  app->remove(app->statusLine);
  app->statusLine = static_cast<StatusLine*>(
      app->insert(std::make_unique<StatusLine>(Rect(0, 24, 80, 25), std::vector<StatusDef>{def})));
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::vector<uint16_t> expected;
  };
  // The trailing 'o' and 'd' would choose Open or Deep if a box were still open, so an empty
  // result shows that all levels closed.
  const Case cases[] = {
      {"a bound key on the bar", {kbF10, kbF9}, {cmAbout}},
      {"a bound key in a box", {kbAltF, kbF9}, {cmAbout}},
      {"a bound key in a sub-menu", {kbAltF, 'm', kbF9}, {cmAbout}},
      {"F10 in a box leaves the menu", {kbAltF, kbF10, 'o'}, {}},
      {"F10 in a sub-menu leaves the menu", {kbAltF, 'm', kbF10, 'd'}, {}},
  };
  for (const Case& c : cases) {
    recorder->seen.clear();
    for (uint16_t k : c.keys) screen.pushKey(k);
    pump();
    EXPECT_EQ(recorder->seen, c.expected) << c.what;
    EXPECT_EQ(app->menuBar->current, -1) << c.what;
    EXPECT_EQ(MenuView::tracking, nullptr) << c.what;
  }
}

TEST_F(MenuBarTest, MouseOpensTitlesAndChoosesItems) {
  // "File" is at columns 1-6, "Help" at 7-12.
  screen.pushClick(3, 0);
  std::string box;
  // Runs after the first click, with the File box open. The box starts at screen row 1 with its
  // border, so row 2 holds Open.
  screen.pushCall([&] {
    app->flush();
    box = row(2);
  });
  screen.pushClick(4, 3);  // "Save" (box row 2 = screen row 3)
  pump();
  EXPECT_NE(box.find("Open"), std::string::npos) << box;
  EXPECT_NE(box.find("F3"), std::string::npos) << box;
  EXPECT_EQ(recorder->seen, std::vector<uint16_t>{cmSave});

  // Press on File, drag across to Help and down onto About, release.
  recorder->seen.clear();
  screen.pushMouse(InputKind::MouseDown, 3, 0);
  // With the button held, reaching Help makes the File box return BarItem 1 and the bar opens
  // Help's box. Moving into that box counts as a press there, so the release on row 2 chooses
  // About.
  screen.pushMouse(InputKind::MouseMove, 9, 0);
  screen.pushMouse(InputKind::MouseMove, 9, 2);
  screen.pushMouse(InputKind::MouseUp, 9, 2);
  pump();
  EXPECT_EQ(recorder->seen, std::vector<uint16_t>{cmAbout});

  // A click outside closes everything.
  recorder->seen.clear();
  screen.pushClick(3, 0);
  screen.pushClick(60, 20);
  screen.pushKey('o');
  pump();
  EXPECT_TRUE(recorder->seen.empty());
  EXPECT_EQ(app->subviews().size(), 3u);  // no box left behind
}

TEST_F(MenuBarTest, DrawsTitlesAndHighlight) {
  EXPECT_EQ(row(0).substr(0, 13), "  File  Help ");
  // Column 3 is the 'i' of File, a plain letter; titles start at column 1 with one blank of
  // padding, which puts the F at 2.
  uint8_t normal = screen.attr(3, 0);
  EXPECT_NE(screen.attr(2, 0), normal);  // the shortcut letter F
  screen.pushKey(kbF10);
  uint8_t highlighted = 0;
  screen.pushCall([&] {
    app->flush();
    highlighted = screen.attr(3, 0);
  });
  screen.pushKey(kbEsc);
  pump();
  EXPECT_NE(highlighted, normal);
  EXPECT_EQ(screen.attr(3, 0), normal);
}

}  // namespace
}  // namespace calvora::tui
