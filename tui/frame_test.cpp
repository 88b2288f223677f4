#include "tui/frame.h"

#include <string>
#include <vector>

#include "tui/tui_test_fixture.h"
#include "tui/window.h"

namespace calvora::tui {
namespace {

// An active, numbered window at screen (10, 6) whose frame is squeezed below
// its smallest sane size, as one loaded from damaged bytes may be.
class FrameTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    w = static_cast<Window*>(app->desktop->insert(std::make_unique<Window>(Rect(10, 5, 40, 15), "Title", 1)));
  }
  // The rows of the 6x6 screen area at the window's origin, "." for the
  // window's own blank interior.
  std::vector<std::string> area() const {
    std::vector<std::string> rows;
    for (int y = 6; y < 12; ++y) {
      std::string r;
      for (int x = 10; x < 16; ++x) {
        uint8_t ch = screen.cells().at(x, y).ch;
        r.push_back(ch == ' ' ? '.' : static_cast<char>(ch));
      }
      rows.push_back(r);
    }
    return rows;
  }
  Window* w = nullptr;
};

TEST_F(FrameTest, TinyFramesDrawOnlyWhatFits) {
  // Active frame: double lines; the title, number and icons need more room.
  const std::string tl = "\xC9", tr = "\xBB", bl = "\xC8", br = "\xBC", h = "\xCD", v = "\xBA";
  struct Case {
    int width, height;
    std::vector<std::string> rows;
  } cases[] = {
      {0, 0, {"......", "......", "......", "......", "......", "......"}},
      {0, 5, {"......", "......", "......", "......", "......", "......"}},
      {1, 1, {tl + ".....", "......", "......", "......", "......", "......"}},
      {1, 5, {tl + ".....", v + ".....", v + ".....", v + ".....", bl + ".....", "......"}},
      {5, 1, {tl + h + h + h + tr + ".", "......", "......", "......", "......", "......"}},
      {2, 2, {tl + tr + "....", bl + br + "....", "......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    w->frame->setBounds(Rect(0, 0, c.width, c.height));
    w->drawView();
    app->flush();
    EXPECT_EQ(area(), c.rows) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace calvora::tui
