/*
 * Checks the calculator twice: key strings fed straight to a display, with no application around
 * it, and then typing and clicking in the full dialog on a headless screen.
 */
#include "tui/std_calculator.h"

#include "platform/terminal/key_codes.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

TEST(CalcDisplay, KeySequences) {
  struct Case {
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {"12+7=", "19"},    {"2*3+4=", "10"},
      {"1/4=", "0.25"},   {"9-12=", "-3"},
      {"200+10%", "220"}, {"50*10%", "5"},
      {"1.2.3", "1.23"},  {"123\b\b", "1"},
      {"5_", "-5"},       {"5_*2=", "-10"},
      {"1/0=", "Error"},  {"1/0=5+", "Error"},
      {"1/0=C7", "7"},    {"99999999*99999999=", "9.9999998e+15"},
      {"0000", "0"},      {"1234567890123456789", "123456789012345"},
      {"=+=", "0"},
  };
  for (const auto& c : cases) {
    // A fresh display for each case, so no operator or error carries over.
    CalcDisplay d(Rect(0, 0, 22, 1));
    for (const char* k = c.keys; *k; ++k) d.calcKey(*k);
    EXPECT_EQ(d.shown(), c.shown) << c.keys;
  }
  CalcDisplay big(Rect(0, 0, 22, 1));  // past the range of a double
  // Each '*' multiplies by nearly 1e15, so the 21st product is about 1e315, above the largest
  // double of about 1.8e308.
  for (int i = 0; i < 22; ++i) {
    for (char k : std::string("999999999999999*")) big.calcKey(k);
  }
  EXPECT_EQ(big.shown(), "Error");
}

class CalculatorTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    auto c = std::make_unique<Calculator>(Point(20, 3));
    // Taken before ownership moves to the desktop.
    calc = c.get();
    app->desktop->insert(std::move(c));
    app->flush();
  }
  Calculator* calc = nullptr;
};

TEST_F(CalculatorTest, TypingAndClickingTheButtons) {
  EXPECT_TRUE(screen.find("Calculator"));
  screen.pushText("12*3");
  screen.pushKey(kbEnter);
  pump();
  EXPECT_EQ(calc->display->shown(), "36");
  int x = 0, y = 0;
  ASSERT_TRUE(screen.find("36", &x, &y));
  // The blanks around the sign pick out the button's face; x + 1 is the sign itself.
  ASSERT_TRUE(screen.find(" + ", &x, &y));  // the + button
  screen.pushClick(x + 1, y);
  ASSERT_TRUE(screen.find(" 4 ", &x, &y));
  screen.pushClick(x + 1, y);
  ASSERT_TRUE(screen.find(" = ", &x, &y));
  screen.pushClick(x + 1, y);
  pump();
  EXPECT_EQ(calc->display->shown(), "40");
  // 40 is a result, so Backspace leaves it alone and the zero comes from Del.
  screen.pushKey(kbBack);
  screen.pushKey(kbDel);
  pump();
  EXPECT_EQ(calc->display->shown(), "0");
}

}  // namespace
}  // namespace calvora::tui
