/*
 * Tests a Scroller together with its two scroll bars, where a change on either side must reach the
 * other. The fixture puts a Probe, which prints its own position, in a window with both bars, so
 * the tests can compare delta, the bars' values and the screen. The remaining tests store
 * scrollers, one with its bars in a window and one alone, and read them back whole or damaged.
 */
#include "tui/scroller.h"

#include "platform/bytes.h"
#include "platform/terminal/key_codes.h"
#include "tui/framework_kinds.h"
#include "tui/objstream.h"
#include "tui/scroll_bar.h"
#include "tui/tui_test_fixture.h"
#include "tui/window.h"

namespace calvora::tui {
namespace {

// Shows the area position it scrolled to, so that drawing follows delta.
class Probe : public Scroller {
 public:
  using Scroller::Scroller;
  void draw() override {
    DrawBuffer b(size.x);
    for (int y = 0; y < size.y; ++y) {
      // Blanks the row first, so the label is followed by spaces; searches such as "r0 c0 " rely
      // on that to match the whole column number.
      b.moveChar(0, ' ', mapColor(1), size.x);
      b.moveStr(0, "r" + std::to_string(delta.y + y) + " c" + std::to_string(delta.x), mapColor(1));
      writeLine(0, y, size.x, 1, b);
    }
  }
};

class ScrollerTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    auto w = std::make_unique<Window>(Rect(0, 0, 30, 12), "Scrolled", 1);
    h = w->standardScrollBar(false);
    v = w->standardScrollBar(true);
    Rect r = w->getExtent();
    r.grow(-1, -1);
    probe = w->add<Probe>(r, h, v);  // 28 x 10
    probe->setLimit(100, 40);
    // The desktop takes ownership of the window here; h, v and probe stay usable because the views
    // themselves do not move.
    win = static_cast<Window*>(app->desktop->insert(std::move(w)));
    // The scroller takes the cursor keys only when focused.
    probe->select();
    app->flush();
  }
  Window* win = nullptr;
  ScrollBar* h = nullptr;
  ScrollBar* v = nullptr;
  Probe* probe = nullptr;
};

TEST_F(ScrollerTest, LimitSetsTheBarsAndDeltaStaysInside) {
  EXPECT_EQ(v->maxVal, 30);  // 40 rows, 10 shown
  // 100 columns less the 28 shown.
  EXPECT_EQ(h->maxVal, 72);
  EXPECT_EQ(v->pgStep, 9);
  // Out of range both ways: x is clamped to 72 and y to 0.
  probe->scrollTo(500, -3);
  EXPECT_EQ(probe->delta, Point(72, 0));
  EXPECT_EQ(h->value, 72);
  probe->setLimit(20, 5);  // now smaller than the view: nothing to scroll
  EXPECT_EQ(probe->delta, Point(0, 0));
  EXPECT_EQ(v->maxVal, 0);
}

TEST_F(ScrollerTest, KeysWheelAndBarsMoveTheView) {
  struct Case {
    uint16_t key;
    Point delta;
  };
  // The steps build on each other: Down gives row 1, PgDn adds the page step of 9 to make 10, End
  // goes to column 72 and keeps the row, and Ctrl+PgDn goes to the last position, 30. The final
  // Left is already at 0 and stays there.
  const Case cases[] = {
      {kbDown, {0, 1}},      {kbPgDn, {0, 10}}, {kbRight, {1, 10}},   {kbEnd, {72, 10}}, {kbHome, {0, 10}},
      {kbCtrlPgDn, {0, 30}}, {kbUp, {0, 29}},   {kbCtrlPgUp, {0, 0}}, {kbLeft, {0, 0}},
  };
  for (const Case& c : cases) {
    screen.pushKey(c.key);
    pump();
    EXPECT_EQ(probe->delta, c.delta) << c.key;
    EXPECT_EQ(v->value, c.delta.y) << c.key;
    EXPECT_EQ(h->value, c.delta.x) << c.key;
  }
  EXPECT_TRUE(screen.find("r0 c0 "));
  // A point inside the probe, in screen coordinates as mouse events carry them.
  Point mid = win->makeGlobal({10, 5});
  InputEvent wheel;
  wheel.kind = InputKind::MouseWheel;
  wheel.x = mid.x;
  wheel.y = mid.y;
  wheel.wheel = 1;
  screen.push(wheel);
  pump();
  EXPECT_EQ(probe->delta.y, 3);
  // Goes the other way round: the bar broadcasts its change and the scroller moves delta to
  // follow.
  v->setValue(12);  // dragging the bar
  app->flush();
  EXPECT_EQ(probe->delta.y, 12);
  EXPECT_TRUE(screen.find("r12 c0 "));
  // Ten rows from row 12 end at row 21.
  EXPECT_TRUE(screen.find("r21 c0 "));  // the last row shown
}

TEST_F(ScrollerTest, StoredWithItsBarsInAWindow) {
  StreamRegistry reg;
  RegisterFrameworkKinds(reg);
  auto plain = std::make_unique<Window>(Rect(0, 0, 30, 12), "Plain", 2);
  ScrollBar* ph = plain->standardScrollBar(false);
  ScrollBar* pv = plain->standardScrollBar(true);
  auto* sc = plain->add<Scroller>(Rect(1, 1, 29, 11), ph, pv);
  sc->setLimit(100, 40);
  sc->scrollTo(5, 9);
  MemoryStream m;
  ObjStream out(m, reg);
  out.writeObject<View>(plain.get());
  ASSERT_TRUE(out.ok());
  MemoryStream in(m.takeBytes());
  ObjStream s(in, reg);
  auto back = s.readObject<View>();
  ASSERT_TRUE(back) << s.status() << ":" << s.errorInfo();
  auto* w = dynamic_cast<Window*>(back.get());
  ASSERT_NE(w, nullptr);
  Scroller* loaded = nullptr;
  for (View* sub : w->subviews()) {
    if (auto* x = dynamic_cast<Scroller*>(sub)) loaded = x;
  }
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->delta, Point(5, 9));
  EXPECT_EQ(loaded->limit, Point(100, 40));
  ASSERT_NE(loaded->vScrollBar, nullptr);
  // The peer must point to the bar inside the loaded window, not to the one in the window that was
  // stored.
  EXPECT_EQ(loaded->vScrollBar->owner, w);
  EXPECT_EQ(loaded->vScrollBar->value, 9);
  EXPECT_TRUE(loaded->hScrollBar != nullptr && !loaded->hScrollBar->vertical());
}

TEST(ScrollerStream, DeltaOutsideTheLimitIsDamage) {
  StreamRegistry reg;
  RegisterFrameworkKinds(reg);
  Scroller sc(Rect(0, 0, 10, 4), nullptr, nullptr);
  sc.setLimit(30, 20);
  // The largest delta allowed: 30 - 10 = 20 and 20 - 4 = 16, so a single step more is already
  // outside.
  sc.scrollTo(20, 16);
  MemoryStream m;
  ObjStream out(m, reg);
  out.writeObject<View>(&sc);
  auto bytes = m.takeBytes();
  // After the number (2), the view (22) and the two peers (4): delta x, y.
  struct Case {
    size_t at;
    uint16_t value;
  };
  // In turn: delta x one too large, delta y one too large, limit x of -1 and delta x of -1, since
  // 0xFFFF reads as -1 in a signed 16-bit field.
  for (const Case& c : {Case{28, 21}, Case{30, 17}, Case{32, 0xFFFF}, Case{28, 0xFFFF}}) {
    auto damaged = bytes;
    put_u16le(damaged.data() + c.at, c.value);
    MemoryStream in(damaged);
    ObjStream s(in, reg);
    EXPECT_EQ(s.readObject<View>(), nullptr) << c.at;
    EXPECT_EQ(s.errorInfo(), siBadValue) << c.at;
  }
}

}  // namespace
}  // namespace calvora::tui
