/*
 * Drives MouseTracker with hand-made reports and explicit times, so no test waits on a real clock.
 * The cases cover when two presses make a double click, how a changed interval applies, when
 * repeats fall due, and which buttons remain held after presses and releases.
 */
#include "platform/terminal/mouse_tracker.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

InputEvent report(InputKind k, int x, int y, uint8_t buttons) {
  InputEvent e;
  e.kind = k;
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  return e;
}

TEST(MouseTracker, DoubleClicks) {
  struct Case {
    const char* name;
    int second_x;
    int64_t second_at;
    uint8_t second_button;
    bool is_double;
  } cases[] = {
      {"quick, same cell", 5, 300, kMouseLeft, true},
      {"too late", 5, 401 + 100, kMouseLeft, false},
      {"moved", 6, 300, kMouseLeft, false},
      {"other button", 5, 300, kMouseRight, false},
  };
  for (const auto& c : cases) {
    MouseTracker t;
    EXPECT_FALSE(t.process(report(InputKind::MouseDown, 5, 5, kMouseLeft), 100).double_click);
    // The release matters: with the button still held, the next press could not be a double click.
    t.process(report(InputKind::MouseUp, 5, 5, kMouseLeft), 150);
    // The first press is at 100, so 300 is 200 ms later, while 501 is 401 ms later and just misses
    // the default 400.
    auto e = t.process(report(InputKind::MouseDown, c.second_x, 5, c.second_button), c.second_at);
    EXPECT_EQ(e.double_click, c.is_double) << c.name;
  }
  // A third quick press is not another double click.
  MouseTracker t;
  // Presses fall at 0, 100 and 200; the double at 100 clears the remembered press, so the one at
  // 200 starts afresh.
  for (int i = 0; i < 3; ++i) {
    auto e = t.process(report(InputKind::MouseDown, 1, 1, kMouseLeft), 100 * i);
    t.process(report(InputKind::MouseUp, 1, 1, kMouseLeft), 100 * i + 50);
    EXPECT_EQ(e.double_click, i == 1) << i;
  }
}

TEST(MouseTracker, DoubleClickSpeedCanChange) {
  // The interval set between the two presses decides; repeat timings stay.
  struct Case {
    int ms;
    int64_t second_at;
    bool is_double;
  } cases[] = {{100, 90, true}, {100, 150, false}, {-5, 0, true}, {-5, 1, false}, {1000, 900, true}};
  for (const auto& c : cases) {
    MouseTracker t;
    t.process(report(InputKind::MouseDown, 5, 5, kMouseLeft), 0);
    t.process(report(InputKind::MouseUp, 5, 5, kMouseLeft), 0);
    // Set after the first press, as process reads the interval at the second. -5 becomes 0, so a
    // press at 0 still pairs but one at 1 does not.
    t.setDoubleClickMs(c.ms);
    auto e = t.process(report(InputKind::MouseDown, 5, 5, kMouseLeft), c.second_at);
    EXPECT_EQ(e.double_click, c.is_double) << c.ms << " " << c.second_at;
    EXPECT_EQ(t.timings().repeat_delay_ms, MouseTimings{}.repeat_delay_ms);
  }
}

TEST(MouseTracker, AutoRepeatWhileHeld) {
  MouseTracker t({.double_click_ms = 400, .repeat_delay_ms = 400, .repeat_ms = 100});
  auto down = t.process(report(InputKind::MouseDown, 2, 3, kMouseLeft), 1000);
  EXPECT_EQ(down.buttons, kMouseLeft);
  EXPECT_EQ(t.deadline(), 1400);
  EXPECT_FALSE(t.tick(1399));
  auto a = t.tick(1400);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, InputKind::MouseAuto);
  EXPECT_EQ(a->x, 2);
  EXPECT_EQ(a->buttons, kMouseLeft);
  // The repeat at 1400 set the next one for 1500.
  EXPECT_FALSE(t.tick(1450));
  // A move changes the position but leaves the repeat time alone, so 1500 still holds.
  t.process(report(InputKind::MouseMove, 7, 3, kMouseLeft), 1460);
  a = t.tick(1500);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->x, 7);  // repeats where the mouse is now
  auto up = t.process(report(InputKind::MouseUp, 7, 3, kMouseLeft), 1510);
  EXPECT_EQ(up.buttons, kMouseLeft);
  EXPECT_EQ(t.buttons(), 0);
  EXPECT_FALSE(t.tick(5000));
  EXPECT_FALSE(t.deadline());
}

TEST(MouseTracker, ButtonSets) {
  MouseTracker t;
  t.process(report(InputKind::MouseDown, 0, 0, kMouseLeft), 0);
  auto both = t.process(report(InputKind::MouseDown, 0, 0, kMouseRight), 10);
  EXPECT_EQ(both.buttons, kMouseLeft | kMouseRight);
  auto up = t.process(report(InputKind::MouseUp, 0, 0, kMouseRight), 20);
  // A release event carries the button let go, while buttons() gives those still down.
  EXPECT_EQ(up.buttons, kMouseRight);
  EXPECT_EQ(t.buttons(), kMouseLeft);
  // An X10 release names no button: all are released.
  up = t.process(report(InputKind::MouseUp, 0, 0, 0), 30);
  EXPECT_EQ(up.buttons, kMouseLeft);
  EXPECT_EQ(t.buttons(), 0);
}

}  // namespace
}  // namespace calvora
