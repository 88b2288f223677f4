#include "tui/window.h"

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/desktop.h"
#include "tui/scroll_bar.h"
#include "tui/status_line.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

// Desktop rows 1-23; windows in desktop coordinates, screen y = desktop y + 1.
class WindowTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    a = static_cast<Window*>(app->desktop->insert(std::make_unique<Window>(Rect(2, 2, 32, 12), "Alpha", 1)));
    b = static_cast<Window*>(app->desktop->insert(std::make_unique<Window>(Rect(20, 5, 60, 18), "Beta", 2)));
    a->options |= ofTileable;
    b->options |= ofTileable;
    app->flush();
  }
  Window* front() const { return static_cast<Window*>(app->desktop->current); }
  Window* a = nullptr;
  Window* b = nullptr;
};

TEST_F(WindowTest, NewWindowIsInFrontAndActive) {
  EXPECT_EQ(front(), b);
  EXPECT_TRUE(b->getState(sfActive));
  EXPECT_FALSE(a->getState(sfActive));
  EXPECT_EQ(screen.cells().at(20, 6).ch, 0xC9);  // active: double frame
  EXPECT_EQ(screen.cells().at(2, 3).ch, 0xDA);   // passive: single frame
  EXPECT_TRUE(View::commandEnabled(cmClose));
}

TEST_F(WindowTest, F6CyclesAltDigitSelectsAndClickBringsForward) {
  screen.pushKey(kbF6);
  Window* afterF6 = nullptr;
  screen.pushCall([&] { afterF6 = front(); });
  screen.pushKey(kbAlt2);
  Window* afterAlt2 = nullptr;
  screen.pushCall([&] { afterAlt2 = front(); });
  screen.pushClick(5, 4);  // inside Alpha, where Beta does not cover it
  pump();
  EXPECT_EQ(afterF6, a);
  EXPECT_EQ(afterAlt2, b);
  EXPECT_EQ(front(), a);
  EXPECT_EQ(app->desktop->firstView(), a);
}

TEST_F(WindowTest, MouseMovesByTheTopLineAndResizesByTheCorner) {
  // Beta's title line is screen row 6; drag from (30,6) to (25,9).
  screen.pushMouse(InputKind::MouseDown, 30, 6);
  screen.pushMouse(InputKind::MouseMove, 27, 8);
  screen.pushMouse(InputKind::MouseMove, 25, 9);
  screen.pushMouse(InputKind::MouseUp, 25, 9);
  pump();
  EXPECT_EQ(b->getBounds(), Rect(15, 8, 55, 21));
  EXPECT_FALSE(b->getState(sfDragging));
  // Bottom-right corner is screen (54, 21); grow by (5, -3).
  screen.pushMouse(InputKind::MouseDown, 54, 21);
  screen.pushMouse(InputKind::MouseMove, 59, 18);
  screen.pushMouse(InputKind::MouseUp, 59, 18);
  pump();
  EXPECT_EQ(b->getBounds(), Rect(15, 8, 60, 18));
  // Not smaller than the minimum, not above the desktop's top.
  screen.pushMouse(InputKind::MouseDown, 59, 18);
  screen.pushMouse(InputKind::MouseMove, 0, 0);
  screen.pushMouse(InputKind::MouseUp, 0, 0);
  screen.pushMouse(InputKind::MouseDown, 20, 9);
  screen.pushMouse(InputKind::MouseMove, 20, 0);
  screen.pushMouse(InputKind::MouseUp, 20, 0);
  pump();
  EXPECT_EQ(b->size, kMinWindowSize);
  EXPECT_EQ(b->origin.y, 0);
}

TEST_F(WindowTest, AWindowBehindIsDraggedByItsTitleAtTheFirstPress) {
  // Alpha's top line is screen row 3, left of Beta.
  screen.pushMouse(InputKind::MouseDown, 10, 3);
  screen.pushMouse(InputKind::MouseMove, 12, 4);
  screen.pushMouse(InputKind::MouseUp, 12, 4);
  pump();
  EXPECT_EQ(front(), a);
  EXPECT_EQ(a->getBounds(), Rect(4, 3, 34, 13));
  // A first press on the hidden zoom icon only brings the window forward.
  screen.pushClick(56, 6);
  pump();
  EXPECT_EQ(front(), b);
  EXPECT_EQ(app->desktop->indexOf(b), 0);
  EXPECT_EQ(b->getBounds(), Rect(20, 5, 60, 18));
}

TEST_F(WindowTest, KeyboardMoveAndResizeWithCtrlF5) {
  screen.pushKey(kbCtrlF5);
  screen.pushKey(kbLeft);
  screen.pushKey(kbLeft);
  screen.pushKey(kbUp);
  screen.pushKey(kbRight, kShiftLeft);  // Shift+arrow grows
  screen.pushKey(kbDown, kShiftLeft);
  screen.pushKey(kbEnter);
  pump();
  EXPECT_EQ(b->getBounds(), Rect(18, 4, 59, 18));
  // Esc puts it back where it was.
  screen.pushKey(kbCtrlF5);
  screen.pushKey(kbRight);
  screen.pushKey(kbRight);
  screen.pushKey(kbEsc);
  pump();
  EXPECT_EQ(b->getBounds(), Rect(18, 4, 59, 18));
}

TEST_F(WindowTest, ZoomByF5IconAndDoubleClick) {
  screen.pushKey(kbF5);
  Rect zoomed;
  screen.pushCall([&] { zoomed = b->getBounds(); });
  screen.pushKey(kbF5);
  Rect back;
  screen.pushCall([&] { back = b->getBounds(); });
  screen.pushClick(56, 6);  // the zoom icon [↑] of Beta
  Rect byIcon;
  screen.pushCall([&] { byIcon = b->getBounds(); });
  screen.pushClick(40, 1);
  screen.pushClick(40, 1, true);  // double click on the top line
  pump();
  EXPECT_EQ(zoomed, Rect(0, 0, 80, 23));
  EXPECT_EQ(back, Rect(20, 5, 60, 18));
  EXPECT_EQ(byIcon, Rect(0, 0, 80, 23));
  EXPECT_EQ(b->getBounds(), Rect(20, 5, 60, 18));
}

TEST_F(WindowTest, CloseByAltF3AndByTheCloseIcon) {
  screen.pushKey(kbAltF3);
  pump();
  ASSERT_EQ(app->desktop->indexOf(b), -1);  // deleted
  EXPECT_EQ(front(), a);
  EXPECT_TRUE(a->getState(sfActive));
  screen.pushClick(5, 3);  // Alpha's [■]
  pump();
  EXPECT_EQ(front(), nullptr);
  EXPECT_FALSE(View::commandEnabled(cmClose));
  EXPECT_EQ(app->desktop->subviews().size(), 1u);  // the background
}

TEST_F(WindowTest, NarrowFrameShortensTheTitleAndKeepsTheNumberClear) {
  // Top line at screen row 1: "[■]" at 2-4, the number at width-8, "[↑]" at
  // width-5..width-3. The title must fit between them with a space each side.
  struct Case {
    int width;
    std::string title;  // what must show
  };
  const Case cases[] = {{40, " Beta "}, {18, " Be "}, {17, " B "}, {16, "Be"}};
  for (const Case& c : cases) {
    b->locate(Rect(0, 0, c.width, 8));
    app->flush();
    std::string top = row(1).substr(0, static_cast<size_t>(c.width));
    SCOPED_TRACE(top);
    size_t digit = top.find('2');
    ASSERT_NE(digit, std::string::npos);
    EXPECT_EQ(static_cast<int>(digit), c.width - 8);
    if (c.title.empty()) {
      EXPECT_EQ(top.find("B"), std::string::npos);
    } else {
      size_t at = top.find(c.title);
      ASSERT_NE(at, std::string::npos);
      EXPECT_GE(at, 5u);
      EXPECT_LT(at + c.title.size(), digit);
    }
  }
}

TEST_F(WindowTest, ValidCanRefuseToClose) {
  struct Stubborn : Window {
    using Window::Window;
    bool valid(uint16_t c) override { return c != cmClose; }
  };
  auto* s = static_cast<Window*>(app->desktop->insert(std::make_unique<Stubborn>(Rect(0, 0, 20, 8), "S", 0)));
  screen.pushKey(kbAltF3);
  pump();
  EXPECT_EQ(app->desktop->indexOf(s), 0);
}

TEST_F(WindowTest, TileAndCascadeArrangeTileableWindows) {
  app->tile();
  EXPECT_EQ(b->getBounds(), Rect(0, 0, 40, 23));
  EXPECT_EQ(a->getBounds(), Rect(40, 0, 80, 23));
  app->cascade();
  EXPECT_EQ(b->getBounds(), Rect(1, 1, 80, 23));
  EXPECT_EQ(a->getBounds(), Rect(0, 0, 80, 23));
}

TEST_F(WindowTest, ResizedScreenLaysOutAgain) {
  screen.pushResize(120, 40);
  pump();
  EXPECT_EQ(app->desktop->getBounds(), Rect(0, 1, 120, 39));
  EXPECT_EQ(app->statusLine->getBounds(), Rect(0, 39, 120, 40));
  EXPECT_EQ(screen.cells().width(), 120);
  EXPECT_NE(row(39).find("Alt+X Exit"), std::string::npos);
  // Windows keep their place relative to the desktop.
  EXPECT_EQ(b->getBounds(), Rect(30, 8, 90, 30));
}

TEST_F(WindowTest, ResizeRoundTripsGiveTheLayoutBackWhole) {
  ScrollBar* bar = b->standardScrollBar(true);
  const Rect barAt = bar->getBounds();
  const std::vector<std::vector<Point>> trips = {
      {{40, 12}}, {{200, 60}, {40, 12}}, {{1, 1}}, {{20, 5}}, {{1, 1}, {3, 2}, {200, 60}}};
  for (const auto& trip : trips) {
    for (Point s : trip) {
      screen.pushResize(s.x, s.y);
      screen.pushCall([&] {
        // Never below the minimum, whatever the screen.
        EXPECT_GE(b->size.x, kMinWindowSize.x);
        EXPECT_GE(b->size.y, kMinWindowSize.y);
        EXPECT_EQ(b->frame->getBounds(), b->getExtent());
      });
    }
    screen.pushResize(80, 25);
    pump();
    SCOPED_TRACE(trip.front().x);
    EXPECT_EQ(app->desktop->getBounds(), Rect(0, 1, 80, 24));
    EXPECT_EQ(a->getBounds(), Rect(2, 2, 32, 12));
    EXPECT_EQ(b->getBounds(), Rect(20, 5, 60, 18));
    EXPECT_EQ(bar->getBounds(), barAt);
    EXPECT_EQ(screen.cells().at(20, 6).ch, 0xC9);
    EXPECT_EQ(screen.cells().at(59, 18).ch, 0xD9);  // the resize corner
    EXPECT_NE(row(6).find("Beta"), std::string::npos);
  }
  // Zoomed after the smallest screen: the whole desktop, frame and bar too.
  screen.pushResize(1, 1);
  screen.pushResize(80, 25);
  screen.pushKey(kbF5);
  pump();
  EXPECT_EQ(b->getBounds(), Rect(0, 0, 80, 23));
  EXPECT_EQ(bar->getBounds(), Rect(79, 1, 80, 22));
  EXPECT_EQ(screen.cells().at(79, 23).ch, 0xD9);
  EXPECT_EQ(screen.cells().at(0, 23).ch, 0xC8);
  EXPECT_EQ(row(24).find("Alt+X Exit"), 1u);
}

TEST_F(WindowTest, ShrunkScreenMovesWindowsOntoItAndAMovedOneStaysMoved) {
  screen.pushResize(40, 12);
  Rect small;
  screen.pushCall([&] { small = b->getBounds(); });
  // Moved by the user on the small screen: that is its place from now on.
  screen.pushCall([&] { b->moveTo(0, 0); });
  screen.pushResize(80, 25);
  pump();
  EXPECT_LE(small.b.x, 40);
  EXPECT_LE(small.b.y, 10);
  EXPECT_EQ(b->getBounds(), Rect(0, 0, 40, 14));  // scaled from 20x6 on 40x10
}

TEST_F(WindowTest, MoveModeHasItsOwnLookAndHintAndKeepsTheTitleBarOnScreen) {
  const uint8_t active = screen.attr(20, 6);
  const uint8_t passive = screen.attr(2, 3);
  screen.pushKey(kbCtrlF5);
  uint8_t moving = 0;
  std::string hint;
  screen.pushCall([&] {
    app->flush();
    moving = screen.attr(20, 6);
    hint = row(24);
  });
  for (int i = 0; i < 100; ++i) screen.pushKey(kbLeft);
  Rect left;
  screen.pushCall([&] { left = b->getBounds(); });
  for (int i = 0; i < 200; ++i) screen.pushKey(kbRight);
  for (int i = 0; i < 50; ++i) screen.pushKey(kbDown);
  Rect right;
  screen.pushCall([&] { right = b->getBounds(); });
  screen.pushKey(kbEsc);
  pump();
  EXPECT_NE(moving, active);
  EXPECT_NE(moving, passive);
  EXPECT_NE(hint.find("Move"), std::string::npos) << hint;
  EXPECT_NE(hint.find("Resize"), std::string::npos) << hint;
  EXPECT_NE(hint.find("Enter Keep"), std::string::npos) << hint;
  EXPECT_NE(hint.find("Esc Restore"), std::string::npos) << hint;
  EXPECT_EQ(left.a.x, 0);
  EXPECT_EQ(right.a.x, 70);  // its first ten columns still on the desktop
  EXPECT_EQ(right.a.y, 22);  // its title bar on the desktop's last row
  EXPECT_EQ(b->getBounds(), Rect(20, 5, 60, 18));
  EXPECT_EQ(screen.attr(20, 6), active);
  EXPECT_NE(row(24).find("Alt+X Exit"), std::string::npos);
}

}  // namespace
}  // namespace calvora::tui
