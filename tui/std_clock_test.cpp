/*
 * Tests the clock and heap gadgets with made-up time and memory sources, reading the result back
 * from the fake screen. The parser for the system's memory report is tested on plain strings, with
 * one final call to the real system.
 */
#include "tui/std_clock.h"

#include "tui/std_heap_view.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

class GadgetTest : public TuiTest {};

TEST_F(GadgetTest, ClockShowsTheTimeRightAlignedAndRedrawsOnChange) {
  std::tm t{};
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  auto clock = std::make_unique<ClockView>(Rect(71, 0, 80, 1));
  // Captures t by reference, so changing t below moves the clock's time.
  clock->now = [&] { return t; };
  clock->update();
  ClockView* c = clock.get();
  app->insert(std::move(clock));
  app->flush();
  // Eight characters in nine columns leave one blank on the left.
  EXPECT_EQ(screen.text(71, 0, 9), " 09:05:07");
  int before = screen.presents();
  c->update();  // same second: nothing to draw
  app->flush();
  EXPECT_EQ(screen.presents(), before);
  t.tm_hour = 23;
  t.tm_sec = 59;
  c->update();
  app->flush();
  EXPECT_EQ(screen.text(71, 0, 9), " 23:05:59");
}

TEST_F(GadgetTest, HeapViewShowsKilobytesOrAQuestionMark) {
  std::optional<uint64_t> kb = 123456;
  auto heap = std::make_unique<HeapView>(Rect(70, 24, 79, 25));
  heap->available = [&] { return kb; };
  heap->update();
  HeapView* h = heap.get();
  app->insert(std::move(heap));
  app->flush();
  EXPECT_EQ(screen.text(70, 24, 9), "  123456K");
  // An empty optional means the amount is unknown, which is shown differently from zero.
  kb.reset();
  h->update();
  app->flush();
  EXPECT_EQ(screen.text(70, 24, 9), "       ?K");
}

TEST(HeapView, ParsesMemAvailable) {
  struct Case {
    const char* text;
    std::optional<uint64_t> kb;
  };
  const Case cases[] = {
      {"MemTotal:  16000 kB\nMemFree:    800 kB\nMemAvailable:   12345 kB\n", 12345},
      {"MemAvailable:0 kB", 0},
      {"MemFree: 800 kB\n", std::nullopt},
      {"MemAvailable:   lots\n", std::nullopt},
      {"", std::nullopt},
  };
  // "MemAvailable:0 kB" must give 0, while a missing line or a value without digits gives no
  // value.
  for (const auto& c : cases) EXPECT_EQ(ParseMemAvailableKb(c.text), c.kb) << c.text;
  EXPECT_TRUE(HeapView::systemAvailableKb().has_value());
}

}  // namespace
}  // namespace calvora::tui
