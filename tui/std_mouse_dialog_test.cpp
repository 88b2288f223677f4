/*
 * Tests the button swap as a plain function and the dialog through queued keys and clicks. The
 * options are shared by the whole process, so the fixture resets them before and after each test;
 * otherwise a changed speed would leak into the next one. The dialog tests cover the two ways a
 * setting leaves the dialog: the data record for the check box, and immediate writes for the
 * speed.
 */
#include "tui/std_mouse_dialog.h"

#include "platform/terminal/key_codes.h"
#include "tui/scroll_bar.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

TEST(MouseOptions, ReversalSwapsLeftAndRight) {
  MouseOptions o;
  EXPECT_EQ(applyButtonReversal(0x05, o), 0x05);
  o.reverseButtons = true;
  EXPECT_EQ(applyButtonReversal(0x01, o), 0x02);
  EXPECT_EQ(applyButtonReversal(0x02, o), 0x01);
  // With left and right both down the swap changes nothing, and bit 2 is never touched.
  EXPECT_EQ(applyButtonReversal(0x07, o), 0x07);
  EXPECT_EQ(applyButtonReversal(0x04, o), 0x04);
}

class MouseDialogTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    mouseOptions() = MouseOptions{};
  }
  void TearDown() override {
    mouseOptions() = MouseOptions{};
    TuiTest::TearDown();
  }
};

TEST_F(MouseDialogTest, ReverseSettingGoesThroughTheDataRecord) {
  MouseDialog d(Point(10, 3));
  // Bit 0 set means the box starts checked; one toggle brings the record back to 0.
  uint16_t rec = 1;
  screen.pushCall([&] { EXPECT_TRUE(screen.find("[X] Reverse mouse buttons")); });
  screen.pushKey(0x1300, kShiftAlt);  // Alt+R toggles the check box
  screen.pushKey(kbEnter);
  EXPECT_EQ(app->executeDialog(&d, &rec), cmOK);
  EXPECT_EQ(rec, 0);
}

TEST_F(MouseDialogTest, SpeedChangesAtOnceAndCancelPutsItBack) {
  MouseDialog d(Point(10, 3));
  int seen = 0;
  screen.pushCall([&] { EXPECT_TRUE(screen.find("Double click here")); });
  screen.pushKey(kbRight);  // the scroll bar is the first control
  screen.pushKey(kbRight);
  screen.pushCall([&] { seen = mouseOptions().doubleClickMs; });
  screen.pushKey(kbEsc);
  EXPECT_EQ(app->executeDialog(&d), cmCancel);
  // The bar starts at 400 / 50 = 8; two steps right make 10, which is 500 ms.
  EXPECT_EQ(seen, 500);
  EXPECT_EQ(mouseOptions().doubleClickMs, 400);

  MouseDialog again(Point(10, 3));
  // Takes effect without the dialog running: 3 * 50 = 150 ms.
  again.speedBar->setValue(3);
  EXPECT_EQ(mouseOptions().doubleClickMs, 150);
  screen.pushKey(kbEnter);
  EXPECT_EQ(app->executeDialog(&again), cmOK);
  EXPECT_EQ(mouseOptions().doubleClickMs, 150);
}

TEST_F(MouseDialogTest, DoubleClickHereFlips) {
  auto d = std::make_unique<MouseDialog>(Point(10, 3));
  MouseDialog* raw = d.get();
  app->desktop->insert(std::move(d));
  app->flush();
  int x = 0, y = 0;
  ASSERT_TRUE(screen.find("Double click here", &x, &y));
  uint8_t before = screen.attr(x, y);
  // The first click must not flip the colour: two flips would restore it and the comparison would
  // fail.
  screen.pushClick(x, y);
  screen.pushClick(x, y, true);
  pump();
  EXPECT_NE(screen.attr(x, y), before);
  (void)raw;
}

}  // namespace
}  // namespace calvora::tui
