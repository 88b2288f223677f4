/*
 * Drives the whole demo on an 80 by 25 headless screen. Each test queues its keys and callbacks
 * first, then app.run() works through them in order until Alt+X ends it. The callbacks sample the
 * screen or desktop midway, and the checks follow after the run.
 */
#include "tui/demo/demo_app.h"

#include <gtest/gtest.h>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/headless_screen.h"

namespace calvora::tui::demo {
namespace {

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override { app.attach(&screen); }
  // Declared before app so that it is destroyed after it; the application is attached to this
  // screen.
  HeadlessScreen screen{80, 25};
  DemoApp app;
};

TEST_F(DemoTest, DialogOkReportsTheChoices) {
  std::string report;
  screen.pushKey(kbF2);
  screen.pushText("Ann");
  screen.pushKey(kbAltI);  // Italic
  screen.pushKey(kbAltL);  // Large
  screen.pushKey(kbAltF);  // the fruit list
  screen.pushKey(kbDown);
  screen.pushKey(kbDown);  // Banana
  screen.pushKey(kbEnter);
  // Queued between the Enter that confirms the dialog and the one that closes the box, the only
  // point where the report is visible. The flush brings pending output to the screen before the
  // search.
  screen.pushCall([&] {
    app.flush();
    int x, y;
    if (screen.find("Chosen", &x, &y)) report = screen.row(y) + "|" + screen.row(y + 1);
  });
  screen.pushKey(kbEnter);  // closes the box
  screen.pushKey(kbAltX);
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_NE(report.find("Chosen: Ann"), std::string::npos) << report;
  EXPECT_NE(report.find("large italic, Banana"), std::string::npos) << report;
  EXPECT_EQ(app.record.name, "Ann");
}

TEST_F(DemoTest, MenuOpensListWindowsThatTileAndClose) {
  screen.pushKey(kbF10);
  screen.pushKey(kbEnter);  // File
  screen.pushText("l");     // List window
  screen.pushKey(kbF3);     // a second one by its hot key
  screen.pushKey(kbAltW);
  screen.pushText("t");  // Tile
  Rect first, second;
  screen.pushCall([&] {
    first = app.desktop->at(0)->getBounds();
    second = app.desktop->at(1)->getBounds();
  });
  screen.pushKey(kbAltF3);
  int windows = -1;
  screen.pushCall([&] { windows = static_cast<int>(app.desktop->subviews().size()); });
  screen.pushKey(kbAltX);
  app.run();
  // Two windows tile as two columns of 40; the height is 25 less the menu and status lines.
  EXPECT_EQ(first, Rect(0, 0, 40, 23));
  EXPECT_EQ(second, Rect(40, 0, 80, 23));
  EXPECT_EQ(windows, 2);  // one window and the background
}

}  // namespace
}  // namespace calvora::tui::demo
