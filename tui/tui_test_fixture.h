// Shared by the framework's tests: an application on a headless screen.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "tui/application.h"
#include "tui/headless_screen.h"

namespace calvora::tui {

inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "Rect(" << r.a.x << ", " << r.a.y << ", " << r.b.x << ", " << r.b.y << ")";
}
inline void PrintTo(const Point& p, std::ostream* os) { *os << "Point(" << p.x << ", " << p.y << ")"; }

class TuiTest : public ::testing::Test {
 public:
  void SetUp() override {
    app = std::make_unique<Application>();
    app->attach(&screen);
    app->flush();
  }
  void TearDown() override { app.reset(); }

  // Handles scripted input at the top level until the script is used up,
  // then renders.
  void pump() {
    while (!screen.scriptEmpty()) {
      Event e;
      app->getEvent(e);
      if (e.what != evNothing) app->handleEvent(e);
    }
    // Events put by the last handlers.
    for (int i = 0; i < 16; ++i) {
      Event e;
      app->getEvent(e);
      if (e.what == evNothing) break;
      app->handleEvent(e);
    }
    app->flush();
  }
  std::string row(int y) const { return screen.row(y); }

  HeadlessScreen screen{80, 25};
  std::unique_ptr<Application> app;
};

}  // namespace calvora::tui
