/*
 * Plays scripts of keys, mouse events, waits and callbacks through the application and checks what
 * the screen shows, which events arrive and how the loops end. The script must be queued before
 * the call that consumes it, be it run(), pump() or a modal dialog. The mouse tests also change
 * the global mouseOptions(), so their fixture resets it around each test.
 */
#include "tui/application.h"

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/dialog.h"
#include "tui/menu_bar.h"
#include "tui/status_line.h"
#include "tui/std_mouse_dialog.h"
#include "tui/tui_test_fixture.h"
#include "tui/window.h"

namespace calvora::tui {
namespace {

using ApplicationTest = TuiTest;

TEST_F(ApplicationTest, LaysOutMenuDesktopAndStatusLine) {
  EXPECT_EQ(app->menuBar->getBounds(), Rect(0, 0, 80, 1));
  EXPECT_EQ(app->desktop->getBounds(), Rect(0, 1, 80, 24));
  EXPECT_EQ(app->statusLine->getBounds(), Rect(0, 24, 80, 25));
  EXPECT_NE(row(24).find("Alt+X Exit"), std::string::npos);
  // A cell in the middle of the desktop, with no window open, shows the background pattern.
  EXPECT_EQ(screen.cells().at(40, 10).ch, 0xB0);
}

TEST_F(ApplicationTest, AltXQuitsTheLoop) {
  bool reached = false;
  screen.pushKey(kbAltX);
  // Queued behind Alt+X, so it could run only if the loop kept reading after the quit.
  screen.pushCall([&] { reached = true; });
  EXPECT_EQ(app->run(), cmQuit);
  EXPECT_FALSE(reached);  // the loop ended at Alt+X, not at the end of the script
}

TEST_F(ApplicationTest, GetEventHookSeesEveryEventAndPutEventKeepsOrder) {
  struct Filtering : Application {
    void getEvent(Event& e) override {
      // The base class goes first, so the filter below sees the finished event with its buttons
      // already translated.
      Application::getEvent(e);
      // Drops right-button presses, as a program's mouse filter would.
      if (e.what == evMouseDown && e.mouse.buttons != mbLeftButton) e.what = evNothing;
      if (e.what == evCommand && e.message.command >= 100) seen.push_back(e.message.command);
    }
    std::vector<uint16_t> seen;
  };
  // The fixture's application is destroyed before another one is attached to the same screen.
  app.reset();
  auto f = std::make_unique<Filtering>();
  f->attach(&screen);
  // Both commands are posted before run() and must come out in this order, ahead of the scripted
  // mouse events.
  f->putEvent(Event::command(100));
  f->putEvent(Event::command(101));
  screen.pushMouse(InputKind::MouseDown, 5, 0, mbRightButton);
  screen.pushMouse(InputKind::MouseUp, 5, 0, mbRightButton);
  screen.pushKey(kbAltX);
  EXPECT_EQ(f->run(), cmQuit);
  EXPECT_EQ(f->seen, (std::vector<uint16_t>{100, 101}));
  EXPECT_EQ(f->menuBar->current, -1);  // the right click did not open the menu
}

// Records the mouse presses that reach it; covers the desktop.
struct PressProbe : View {
  PressProbe() : View(Rect(0, 0, 80, 23)) {}
  void handleEvent(Event& e) override {
    if (e.what == evMouseDown) presses.push_back(e.mouse);
    // Clears moves and releases as well as presses, so no other view acts on them.
    if (e.what & evMouse) clearEvent(e);
  }
  std::vector<MouseEvent> presses;
};

class ApplicationMouseTest : public TuiTest {
 public:
  void SetUp() override {
    // Reset before the base SetUp, so the application starts with the default options whatever ran
    // earlier.
    mouseOptions() = MouseOptions{};
    TuiTest::SetUp();
    // The desktop owns the probe; the plain pointer is good only while the application lives.
    probe = static_cast<PressProbe*>(app->desktop->insert(std::make_unique<PressProbe>()));
  }
  void TearDown() override {
    TuiTest::TearDown();
    mouseOptions() = MouseOptions{};
  }
  PressProbe* probe = nullptr;
};

TEST_F(ApplicationMouseTest, ReversedButtonsSwapLeftAndRight) {
  struct Case {
    bool reverse;
    uint8_t pressed, seen;
  } cases[] = {{false, mbRightButton, mbRightButton},
               {true, mbRightButton, mbLeftButton},
               {true, mbLeftButton, mbRightButton},
               {true, 0x04, 0x04}};
  for (const Case& c : cases) {
    mouseOptions().reverseButtons = c.reverse;
    // Emptied for each case, so the expected count of one covers this press alone.
    probe->presses.clear();
    screen.pushMouse(InputKind::MouseDown, 10, 5, c.pressed);
    screen.pushMouse(InputKind::MouseUp, 10, 5, c.pressed);
    pump();
    ASSERT_EQ(probe->presses.size(), 1u);
    EXPECT_EQ(probe->presses[0].buttons, c.seen) << c.reverse << " " << int(c.pressed);
  }
}

TEST_F(ApplicationMouseTest, RightClickActsAsLeftClickWhenReversed) {
  // A program that takes left presses only; a click on the menu bar's
  // "Exit" quits at once only when the right button counts as the left.
  struct LeftOnly : Application {
    void getEvent(Event& e) override {
      Application::getEvent(e);
      if (e.what == evMouseDown && e.mouse.buttons != mbLeftButton) e.what = evNothing;
    }
  };
  for (bool reverse : {false, true}) {
    app.reset();
    mouseOptions().reverseButtons = reverse;
    auto a = std::make_unique<LeftOnly>();
    a->attach(&screen);
    bool reached = false;
    screen.pushMouse(InputKind::MouseDown, 3, 0, mbRightButton);
    screen.pushMouse(InputKind::MouseUp, 3, 0, mbRightButton);
    screen.pushCall([&] { reached = true; });
    screen.pushKey(kbAltX);
    EXPECT_EQ(a->run(), cmQuit);
    // Not reversed, the press is dropped, the callback runs and Alt+X ends the loop; reversed, the
    // click on Exit ends it before the callback.
    EXPECT_EQ(reached, !reverse) << reverse;
    // Uses up what an early quit left in the script. The leftover callback refers to reached, a
    // local of this pass, and must not run in the next one.
    while (!screen.scriptEmpty()) {
      InputEvent rest;
      screen.poll(rest, 0);
    }
  }
}

TEST_F(ApplicationMouseTest, DoubleClickSpeedFollowsTheOptions) {
  // Two clicks at one cell, `gap` ms apart, under the speed in force then.
  struct Case {
    int ms, gap;
    // In the last case the speed of 40 is raised to 100, so a gap of 90 still makes a pair; taken
    // as 40 it would not.
    bool isDouble;
  } cases[] = {{100, 150, false}, {100, 60, true}, {1000, 600, true}, {40, 90, true}};  // 40 -> 100
  screen.setTrackMouse(true);
  for (const Case& c : cases) {
    probe->presses.clear();
    screen.pushWait(5000);  // no pair with the last case
    // Changed in the middle of the script, so the new speed has to reach the screen without
    // attaching again.
    screen.pushCall([&] { mouseOptions().doubleClickMs = c.ms; });
    screen.pushClick(10, 5);
    screen.pushWait(c.gap);
    screen.pushClick(10, 5);
    pump();
    // Stops the test here if a press is absent, since both entries are indexed below.
    ASSERT_EQ(probe->presses.size(), 2u);
    EXPECT_FALSE(probe->presses[0].doubleClick);
    EXPECT_EQ(probe->presses[1].doubleClick, c.isDouble) << c.ms << " " << c.gap;
  }
}

TEST_F(ApplicationTest, OutOfMemoryShowsItsBox) {
  std::string shown;
  // Queued before insertWindow, because the box is modal and reads the script inside that call;
  // the callback looks at the screen while the box is open, and Enter then closes it.
  screen.pushCall([&] {
    // Draws whatever is still pending, so the search sees the box.
    app->flush();
    int x, y;
    if (screen.find("Not enough memory", &x, &y)) shown = screen.row(y);
  });
  screen.pushKey(kbEnter);
  EXPECT_EQ(app->insertWindow(nullptr), nullptr);
  EXPECT_NE(shown.find("Not enough memory available"), std::string::npos) << shown;
}

TEST_F(ApplicationTest, ClosedInputEndsNestedModalLoops) {
  // A dialog that opens a second one: both end when the input runs out.
  Dialog outer(Rect(0, 0, 30, 10), "Outer");
  uint16_t inner = 0;
  screen.pushCall([&] {
    Dialog second(Rect(5, 5, 30, 10), "Inner");
    // Runs inside the outer dialog's loop. The script holds nothing after this callback, so both
    // loops must end through the closed input.
    inner = app->executeDialog(&second);
  });
  EXPECT_EQ(app->executeDialog(&outer), cmCancel);
  EXPECT_EQ(inner, cmCancel);
}

}  // namespace
}  // namespace calvora::tui
