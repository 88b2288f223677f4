/*
 * Drives a scroll bar with scripted mouse input and direct events, and checks its value, its
 * broadcasts and the thumb drawn on the screen. The fixture puts the bar in a dialog on the
 * desktop. Mouse input is mostly queued on the screen and run by pump(), while the overflow test
 * also calls handleEvent directly. Expected values follow from the 8 positions between the arrows.
 */
#include "tui/scroll_bar.h"

#include <climits>

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/dialog.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

// A vertical bar of 10 rows (8 inside the arrows) at screen column 21, rows
// 2-11, over values 0-100 with page 10 and arrow 1.
class ScrollBarTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    d = static_cast<Dialog*>(app->desktop->insert(std::make_unique<Dialog>(Rect(0, 0, 40, 14), "S")));
    bar = d->add<ScrollBar>(Rect(21, 1, 22, 11));
    bar->setParams(50, 0, 100, 10, 1);
    app->flush();
  }
  Dialog* d = nullptr;
  ScrollBar* bar = nullptr;
};

TEST_F(ScrollBarTest, ClicksStepByArrowAndPage) {
  struct Case {
    int y;
    int expected;
  };
  // Thumb of 50 at row 1 + (50 * 7 + 50) / 100 = 5 of the bar, screen row 7.
  const Case cases[] = {{2, 49}, {11, 51}, {3, 40}, {10, 60}};
  // Each click starts from 50 again. The end rows are the arrows and move by 1; rows 3 and 10 lie
  // on either side of the thumb and page by 10.
  for (const Case& c : cases) {
    bar->setValue(50);
    screen.pushClick(21, c.y);
    pump();
    EXPECT_EQ(bar->value, c.expected) << c.y;
  }
  // Held down: auto-repeat keeps stepping; clamped at the ends.
  bar->setValue(2);
  screen.pushMouse(InputKind::MouseDown, 21, 2);
  // The press takes 2 to 1 and the first repeat takes it to 0; the other four would go below the
  // minimum and stay there.
  for (int i = 0; i < 5; ++i) screen.pushMouse(InputKind::MouseAuto, 21, 2);
  screen.pushMouse(InputKind::MouseUp, 21, 2);
  pump();
  EXPECT_EQ(bar->value, 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbSetsTheValueAndTellsTheOwner) {
  struct Listener : View {
    Listener() : View(Rect(0, 0, 1, 1)) { eventMask |= evBroadcast; }
    void handleEvent(Event& e) override {
      if (e.what == evBroadcast && e.message.command == cmScrollBarChanged) ++changes;
    }
    int changes = 0;
  };
  // Added after the fixture set the range, so only changes from here on are counted.
  auto* l = d->add<Listener>();
  EXPECT_EQ(screen.cells().at(21, 7).ch, 0xFE);
  screen.pushMouse(InputKind::MouseDown, 21, 7);
  // Row 10 is bar position 8, the last before the arrow: (7 * 100 + 3) / 7 = 100.
  screen.pushMouse(InputKind::MouseMove, 21, 10);
  screen.pushMouse(InputKind::MouseUp, 21, 10);
  pump();
  EXPECT_EQ(bar->value, 100);
  EXPECT_EQ(screen.cells().at(21, 10).ch, 0xFE);
  EXPECT_EQ(l->changes, 1);
  bar->setValue(100);  // no change, no broadcast
  EXPECT_EQ(l->changes, 1);
}

TEST_F(ScrollBarTest, ParamsAreClamped) {
  // A maximum below the minimum is raised to it, leaving 10 as the only value.
  bar->setParams(500, 10, 5, 1, 1);
  EXPECT_EQ(bar->minVal, 10);
  EXPECT_EQ(bar->maxVal, 10);
  EXPECT_EQ(bar->value, 10);
}

TEST_F(ScrollBarTest, HugeStepsAndRangesClampWithoutOverflow) {
  // Every step is taken from a value at the far end it moves towards.
  struct Case {
    int value, min, max, pg, ar;
    uint16_t key;
    int expected;
  } cases[] = {
      {INT_MAX - 1, 0, INT_MAX, INT_MAX, INT_MAX, kbDown, INT_MAX},
      {INT_MAX - 1, 0, INT_MAX, INT_MAX, INT_MAX, kbPgDn, INT_MAX},
      {INT_MIN + 1, INT_MIN, INT_MAX, INT_MAX, INT_MAX, kbUp, INT_MIN},
      {INT_MIN + 1, INT_MIN, INT_MAX, INT_MIN, INT_MIN, kbPgUp, 1},  // a negative step turns round
      {INT_MIN, INT_MIN, INT_MAX, 1, 1, kbCtrlPgDn, INT_MAX},
      {5, INT_MIN, INT_MAX, INT_MAX, INT_MAX, kbDown, INT_MAX},
  };
  bar->keyboard = true;
  for (const Case& c : cases) {
    bar->setParams(c.value, c.min, c.max, c.pg, c.ar);
    Event e = Event::key(c.key);
    bar->handleEvent(e);
    EXPECT_EQ(e.what, evNothing);
    EXPECT_EQ(bar->value, c.expected) << c.value << " key " << c.key;
  }
  // Arrow clicks, the wheel and a thumb drag over the widest range.
  bar->setParams(INT_MAX - 1, INT_MIN, INT_MAX, INT_MAX, INT_MAX);
  screen.pushClick(21, 11);
  pump();
  EXPECT_EQ(bar->value, INT_MAX);
  Event wheel;
  wheel.what = evMouseWheel;
  // Limited to -1024 notches, times INT_MAX, times 3, which fits in 64 bits and then clamps to the
  // minimum.
  wheel.mouse.wheel = INT_MIN;
  bar->handleEvent(wheel);
  EXPECT_EQ(bar->value, INT_MIN);
  EXPECT_EQ(bar->scrollStep(sbPageUp), -INT_MAX);
  bar->setParams(0, INT_MIN, INT_MAX, INT_MIN, INT_MIN);
  EXPECT_EQ(bar->scrollStep(sbUpArrow), INT_MAX);
  EXPECT_EQ(bar->scrollStep(sbDownArrow), -INT_MAX);
  app->flush();
  int thumbRow = 0;
  for (int y = 2; y <= 11; ++y)
    if (screen.cells().at(21, y).ch == 0xFE) thumbRow = y;
  // The press must land on the thumb, because elsewhere it would step instead of starting a drag.
  screen.pushMouse(InputKind::MouseDown, 21, thumbRow);
  // Position 8 maps to the whole span of 2^32 - 1, and INT_MIN plus that offset is INT_MAX.
  screen.pushMouse(InputKind::MouseMove, 21, 10);
  screen.pushMouse(InputKind::MouseUp, 21, 10);
  pump();
  EXPECT_EQ(bar->value, INT_MAX);
}

}  // namespace
}  // namespace calvora::tui
