#include "tui/application.h"

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/menu_bar.h"
#include "tui/status_line.h"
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
  EXPECT_EQ(screen.cells().at(40, 10).ch, 0xB0);
}

TEST_F(ApplicationTest, AltXQuitsTheLoop) {
  bool reached = false;
  screen.pushKey(kbAltX);
  screen.pushCall([&] { reached = true; });
  EXPECT_EQ(app->run(), cmQuit);
  EXPECT_FALSE(reached);  // the loop ended at Alt+X, not at the end of the script
}

}  // namespace
}  // namespace calvora::tui
