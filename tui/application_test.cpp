#include "tui/application.h"

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/menu_bar.h"
#include "tui/status_line.h"
#include "tui/tui_test_fixture.h"
#include "tui/window.h"
#include "tui/dialog.h"
#include "platform/terminal/input_event.h"

namespace calvora::tui {
namespace {

using ApplicationTest = TuiTest;

TEST_F(ApplicationTest, LaysOutMenuDesktopAndStatusLine) {
  EXPECT_EQ(app->menuBar->getBounds(), Rect(0, 0, 80, 1));
  EXPECT_EQ(app->desktop->getBounds(), Rect(0, 1, 80, 24));
  EXPECT_EQ(app->statusLine->getBounds(), Rect(0, 24, 80, 25));
  EXPECT_NE(row(24).find("Alt+X Exit"), std::string::npos);
  EXPECT_EQ(screen.cells().at(40, 10).ch, 0xB0);
}

TEST_F(ApplicationTest, AltXQuitsTheLoop) {
  bool reached = false;
  screen.pushKey(kbAltX);
  screen.pushCall([&] { reached = true; });
  EXPECT_EQ(app->run(), cmQuit);
  EXPECT_FALSE(reached);  // the loop ended at Alt+X, not at the end of the script
}

TEST_F(ApplicationTest, GetEventHookSeesEveryEventAndPutEventKeepsOrder) {
  struct Filtering : Application {
    void getEvent(Event& e) override {
      Application::getEvent(e);
      // Drops right-button presses, as a program's mouse filter would.
      if (e.what == evMouseDown && e.mouse.buttons != mbLeftButton) e.what = evNothing;
      if (e.what == evCommand && e.message.command >= 100) seen.push_back(e.message.command);
    }
    std::vector<uint16_t> seen;
  };
  app.reset();
  auto f = std::make_unique<Filtering>();
  f->attach(&screen);
  f->putEvent(Event::command(100));
  f->putEvent(Event::command(101));
  screen.pushMouse(InputKind::MouseDown, 5, 0, mbRightButton);
  screen.pushMouse(InputKind::MouseUp, 5, 0, mbRightButton);
  screen.pushKey(kbAltX);
  EXPECT_EQ(f->run(), cmQuit);
  EXPECT_EQ(f->seen, (std::vector<uint16_t>{100, 101}));
  EXPECT_EQ(f->menuBar->current, -1);  // the right click did not open the menu
}

TEST_F(ApplicationTest, OutOfMemoryShowsItsBox) {
  std::string shown;
  screen.pushCall([&] {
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
    inner = app->executeDialog(&second);
  });
  EXPECT_EQ(app->executeDialog(&outer), cmCancel);
  EXPECT_EQ(inner, cmCancel);
}

}  // namespace
}  // namespace calvora::tui
