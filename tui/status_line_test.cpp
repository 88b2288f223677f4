/*
 * Runs an application on a headless screen and reads the bottom row back as text. The
 * StatusLineTest fixture swaps in a line with two overlapping definitions; keys, clicks and calls
 * are queued first and consumed in order by pump() or a modal dialog, so a queued call sees the
 * screen as the entries before it left it. The StatusLineHints tests build a small application of
 * their own and call update() directly.
 */
#include "tui/status_line.h"

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/dialog.h"
#include "tui/framework_kinds.h"
#include "tui/menu_bar.h"
#include "tui/objstream.h"
#include "tui/tui_test_fixture.h"
#include "tui/window.h"

namespace calvora::tui {
namespace {

constexpr uint16_t cmSave = 100, cmEdit = 101;

// Has a hint for context 7 alone, so finding the hint in the row proves which context is shown.
// Overriding hint() also bypasses hintSource.
class HintLine : public StatusLine {
 public:
  using StatusLine::StatusLine;
  std::string hint(uint16_t ctx) override { return ctx == 7 ? "Editing a record" : ""; }
};

class StatusLineTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    // Must stay ahead of normal in the vector below: normal's range covers 5-9 as well, and the
    // first match is taken.
    StatusDef editing{5, 9, {{"~F2~ Save", kbF2, cmSave}, {"~Esc~ Cancel", kbEsc, cmCancel}}};
    StatusDef normal{
        0, 0xFFFF, {{"~Alt+X~ Exit", kbAltX, cmQuit}, {"~F4~ Edit", kbF4, cmEdit}, {"", kbF9, cmSave}}};
    app->remove(app->statusLine);
    app->statusLine = static_cast<StatusLine*>(app->insert(
        std::make_unique<HintLine>(Rect(0, 24, 80, 25), std::vector<StatusDef>{editing, normal})));
    app->idle();
    app->flush();
  }
};

// Catches the program's commands that reach the desktop.
struct Catch : View {
  // Post-processing lets this view see commands that the focused view did not use.
  Catch() : View(Rect(0, 0, 1, 1)) { options |= ofPostProcess; }
  void handleEvent(Event& e) override {
    // Commands below 100 are left alone; the ones this file defines start there.
    if (e.what == evCommand && e.message.command >= 100) {
      seen.push_back(e.message.command);
      clearEvent(e);
    }
  }
  std::vector<uint16_t> seen;
};

TEST_F(StatusLineTest, BindingsFollowTheHelpContext) {
  EXPECT_EQ(row(24).substr(0, 22), " Alt+X Exit  F4 Edit  ");
  Dialog d(Rect(10, 5, 50, 15), "Edit");
  d.helpCtx = 7;
  std::string during;
  // Runs inside the dialog's modal loop, the only time its context 7 is in force; after
  // executeDialog returns the row is back to normal.
  screen.pushCall([&] {
    app->idle();
    app->flush();
    during = row(24);
  });
  screen.pushKey(kbF2);  // bound only in contexts 5-9: a command to the dialog
  uint16_t got = 0;
  // Turns the expected command into the end of the dialog. If F2 gave no cmSave, nothing queued
  // here would close it.
  struct Ender : View {
    Ender(uint16_t* g) : View(Rect(0, 0, 1, 1)), got(g) { options |= ofPostProcess; }
    void handleEvent(Event& e) override {
      if (e.what == evCommand && e.message.command == cmSave) {
        *got = cmSave;
        endModal(cmOK);
        clearEvent(e);
      }
    }
    uint16_t* got;
  };
  d.add<Ender>(&got);
  EXPECT_EQ(app->executeDialog(&d), cmOK);
  EXPECT_EQ(got, cmSave);
  // "F2 Save" takes columns 1-7 and "Esc Cancel" 10-19; two blanks follow, so the bar before the
  // hint stands in column 22.
  EXPECT_EQ(during.substr(0, 23), " F2 Save  Esc Cancel  \xB3");
  EXPECT_NE(during.find("Editing a record"), std::string::npos);
  app->idle();
  app->flush();
  EXPECT_EQ(row(24).substr(0, 11), " Alt+X Exit");
}

// The hint of a new help context goes out in the same frame as the rest of
// the key's changes, not in a second write once the program is idle.
TEST_F(StatusLineTest, TheHintChangesWithTheKeysOwnFrame) {
  auto* plain =
      static_cast<Window*>(app->desktop->insert(std::make_unique<Window>(Rect(0, 0, 30, 8), "Plain", 1)));
  auto* editing =
      static_cast<Window*>(app->desktop->insert(std::make_unique<Window>(Rect(5, 5, 40, 15), "Edit", 2)));
  editing->helpCtx = 7;
  (void)plain;
  // The counts are taken right after each key. A hint sent in a write of its own would make the
  // difference 2 instead of 1.
  int before = 0, afterF6 = 0, afterAlt2 = 0;
  std::string rowF6, rowAlt2;
  screen.pushCall([&] { before = screen.presents(); });
  // The window inserted last, with context 7, has the focus at first. F6 leaves it, which must
  // remove the hint, and Alt+2 returns to it by its number.
  screen.pushKey(kbF6);
  screen.pushCall([&] {
    afterF6 = screen.presents();
    rowF6 = row(24);
  });
  screen.pushKey(kbAlt2);
  screen.pushCall([&] {
    afterAlt2 = screen.presents();
    rowAlt2 = row(24);
  });
  pump();
  EXPECT_EQ(afterF6, before + 1);
  EXPECT_EQ(rowF6.find("Editing a record"), std::string::npos) << rowF6;
  EXPECT_EQ(afterAlt2, afterF6 + 1);
  EXPECT_NE(rowAlt2.find("Editing a record"), std::string::npos) << rowAlt2;
}

// F10 alone highlights the first title and leaves the line as it was; the
// menu's keys and hint appear once the user moves or opens a menu.
TEST_F(StatusLineTest, TheMenuShowsItsContextOnceTheUserMovesInIt) {
  // Both titles and both items carry context 7, so the result depends on whether the menu shows
  // its context, not on which entry is highlighted.
  auto menu = std::make_shared<Menu>();
  menu->items = {subMenu("~F~ile", {menuItem("~O~pen", cmSave, 0, 7)}, 7),
                 subMenu("~H~elp", {menuItem("~A~bout", cmEdit, 0, 7)}, 7)};
  app->remove(app->menuBar);
  app->menuBar = static_cast<MenuBar*>(app->insert(std::make_unique<MenuBar>(Rect(0, 0, 80, 1), menu)));
  app->flush();
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    bool menuContext;
  };
  const Case cases[] = {
      {"F10", {kbF10}, false},
      {"F10, Right", {kbF10, kbRight}, true},
      {"F10, Right, Left", {kbF10, kbRight, kbLeft}, true},
      {"F10, Enter: an item highlighted", {kbF10, kbEnter}, true},
      {"Alt+F", {kbAltF}, true},
  };
  for (const Case& c : cases) {
    std::string during;
    for (uint16_t k : c.keys) screen.pushKey(k);
    screen.pushCall([&] { during = row(24); });
    screen.pushKey(kbEsc);
    pump();
    // rfind with position 0 can match only at the start of the row, so 0 means "starts with".
    EXPECT_EQ(during.rfind(c.menuContext ? " F2 Save" : " Alt+X Exit", 0), 0u) << c.what << ": " << during;
    EXPECT_EQ(during.find("Editing a record") != std::string::npos, c.menuContext) << c.what;
    EXPECT_EQ(row(24).rfind(" Alt+X Exit", 0), 0u) << c.what << " (after Esc)";
  }
}

TEST_F(StatusLineTest, KeysAndClicksRunCommandsAndDisabledOnesDoNot) {
  auto* c = app->desktop->add<Catch>();
  screen.pushKey(kbF9);      // a binding without text
  // "Alt+X Exit" covers columns 1-10 and "F4 Edit" 13-19, so column 15 is inside it. Column 40 is
  // past the last item, and the F9 binding has no text to click.
  screen.pushClick(15, 24);  // on "F4 Edit"
  screen.pushClick(40, 24);  // on nothing
  pump();
  EXPECT_EQ(c->seen, (std::vector<uint16_t>{cmSave, cmEdit}));
  c->seen.clear();
  View::disableCommand(cmEdit);
  screen.pushKey(kbF4);
  screen.pushClick(15, 24);
  pump();
  EXPECT_TRUE(c->seen.empty());
  // Shown in the disabled colour after the command set change.
  EXPECT_NE(screen.attr(14, 24), screen.attr(3, 24));
}

// A gadget over the right end of the line (the free-memory figure): the
// hint is cut before it instead of running into it.
TEST(StatusLineHints, TheHintStopsBeforeTheReservedColumns) {
  HeadlessScreen screen(60, 3);
  Application app;
  app.attach(&screen);
  StatusLine* line = app.statusLine;
  // Longer than the 60 columns of the screen, so the hint would fill the row to its end if the
  // reserve did not cut it at column 49.
  line->hintSource = [](uint16_t) { return std::string(80, 'h'); };
  line->rightReserve = 11;
  // A value other than the current context, so that update() sees a change and redraws with the
  // new source.
  line->shownCtx = 0xFFFE;
  line->update();
  app.flush();
  const std::string row = screen.row(2);
  EXPECT_EQ(row.substr(49), std::string(11, ' ')) << row;
  EXPECT_EQ(row[48], 'h') << row;
}

TEST(StatusLineHints, HintSourceIsShownAndNotStored) {
  HeadlessScreen screen(60, 3);
  Application app;
  app.attach(&screen);
  StatusLine* line = app.statusLine;
  line->hintSource = [](uint16_t ctx) { return "context " + std::to_string(ctx); };
  line->shownCtx = 0xFFFE;
  line->update();
  app.flush();
  EXPECT_NE(screen.row(2).find("\xB3 context 0"), std::string::npos) << screen.row(2);

  StreamRegistry registry;
  RegisterFrameworkKinds(registry);
  MemoryStream m;
  ObjStream out(m, registry);
  out.writeObject<View>(line);
  // The same buffer is rewound and read through a second ObjStream.
  m.seek(0);
  ObjStream in(m, registry);
  std::unique_ptr<View> loaded = in.readObject<View>();
  auto* copy = dynamic_cast<StatusLine*>(loaded.get());
  ASSERT_NE(copy, nullptr);
  // An empty function makes hint() fall back to an empty string, as the next check shows.
  EXPECT_FALSE(copy->hintSource);
  EXPECT_EQ(copy->hint(0), "");
}

}  // namespace
}  // namespace calvora::tui
