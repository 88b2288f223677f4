// The terminal layer end to end: term-probe in a pseudo-terminal, keys and
// mouse sent as a terminal sends them, the screen read back.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "tests/e2e/e2e_test_support.h"

namespace calvora::e2e {
namespace {

// Runs term-probe in a pseudo-terminal of its own for each test. A test calls start() first, which
// returns once the first frame is complete, then sends input through s and compares the screen
// that s has built from the probe's output. Without a built probe the tests are skipped, not
// failed.
class TermProbe : public testing::Test {
 protected:
  void SetUp() override {
    if (ProgramPath("term-probe").empty()) GTEST_SKIP() << "term-probe is not built";
  }
  void start(std::vector<std::string> args = {}, SessionOptions o = {}) {
    std::string path = ProgramPath("term-probe");
    std::string error;
    ASSERT_TRUE(s.start(path, args, o, &error)) << error;
    ASSERT_TRUE(s.waitForText("probe ")) << s.text();
    ASSERT_TRUE(s.waitStable(50));  // the first frame may come in pieces
  }
  // Presses a key and expects the probe to list it.
  void expectKey(const char* name, const char* listed) {
    ASSERT_TRUE(s.press(name)) << name;
    EXPECT_TRUE(s.waitForText(listed, 3000)) << name << " -> want " << listed << "\n" << s.text();
  }
  PtySession s;
};

TEST_F(TermProbe, ShowsCp437AndColours) {
  start();
  EXPECT_TRUE(s.screen().altScreen());
  EXPECT_EQ(s.row(0), "probe 80x25 colour");
  EXPECT_EQ(s.cell(0, 0).pcAttribute(), 0x1E);
  // Row 1 has i as the foreground on black, row 2 has it as the background: i = 9 becomes 0x10 |
  // 0x80 = 0x90.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(s.cell(i, 1).pcAttribute(), i) << i;
    // Blink bit shown as a bright background.
    EXPECT_EQ(s.cell(i, 2).pcAttribute(), ((i & 7) << 4) | (i & 8 ? 0x80 : 0)) << i;
  }
  // The probe writes the code page 437 bytes C9 CD BB 20 82; the terminal must receive them as
  // Unicode.
  EXPECT_EQ(s.row(3), "\u2554\u2550\u2557 \u00e9");
  auto c = s.cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.x, 2);
  EXPECT_EQ(c.y, 24);
  EXPECT_EQ(c.look, CursorLook::Underline);
  s.press("b");
  ASSERT_TRUE(s.waitStable());
  EXPECT_EQ(s.cursor().look, CursorLook::Block);
}

TEST_F(TermProbe, KeysBecomePcKeyCodes) {
  start();
  // The high byte is the scan code, the low byte the character. The probe acts on the low byte, so
  // an entry ending in the code of q, k, b or s would also run that command. Each expected line is
  // different, so an older line still on the screen cannot satisfy a later key.
  const std::pair<const char*, const char*> keys[] = {
      {"F1", "key 3B00 shift 00"},        {"F12", "key 8600 shift 00"},
      {"Shift+F3", "key 5600 shift 02"},  {"Ctrl+F2", "key 5F00 shift 04"},
      {"Alt+F3", "key 6A00 shift 08"},    {"Alt+x", "key 2D00 shift 08"},
      {"Alt+1", "key 7800 shift 08"},     {"Ctrl+a", "key 1E01 shift 04"},
      {"Up", "key 4800 shift 00"},        {"Ctrl+Left", "key 7300 shift 04"},
      {"Shift+Del", "key 5300 shift 02"}, {"PgDn", "key 5100 shift 00"},
      {"Tab", "key 0F09 shift 00"},       {"Shift+Tab", "key 0F00 shift 02"},
      {"Alt+Tab", "key A500 shift 08"},   {"Enter", "key 1C0D shift 00"},
      {"Backspace", "key 0E08 shift 00"}, {"Esc", "key 011B shift 00"},
      {"A", "key 1E41 shift 02"},         {"\u00e9", "key 0082 shift 00"},
  };
  for (const auto& [name, listed] : keys) expectKey(name, listed);
}

TEST_F(TermProbe, MouseClicksDoubleClicksAndWheel) {
  start();
  ASSERT_TRUE(s.screen().mouseReporting());
  ASSERT_TRUE(s.click(10, 4));
  EXPECT_TRUE(s.waitForText("down 10 4 b1"));
  EXPECT_TRUE(s.waitForText("up 10 4 b1"));
  ASSERT_TRUE(s.click(20, 6));  // a first click elsewhere
  ASSERT_TRUE(s.click(20, 6));
  // The text includes "dbl", so the line of the first click at this place does not match.
  EXPECT_TRUE(s.waitForText("down 20 6 b1 dbl")) << s.text();
  ASSERT_TRUE(s.wheel(3, 3, 1));
  EXPECT_TRUE(s.waitForText("wheel 3 3 1"));
  // The button stays down until mouseUp below; the auto-repeat and the b2 in the move line depend
  // on that.
  ASSERT_TRUE(s.mouseDown(5, 5, MouseButton::Right));
  EXPECT_TRUE(s.waitForText("down 5 5 b2"));
  EXPECT_TRUE(s.waitForText("auto 5 5"));  // held: auto-repeat
  ASSERT_TRUE(s.mouseMove(6, 5));
  EXPECT_TRUE(s.waitForText("move 6 5 b2"));
  ASSERT_TRUE(s.mouseUp(6, 5, MouseButton::Right));
  EXPECT_TRUE(s.waitForText("up 6 5 b2"));
}

TEST_F(TermProbe, ResizeSuspendAndExit) {
  start();
  s.resize(100, 30);
  // The header comes from the terminal's own size, the "resize" line from the event, so both paths
  // are checked.
  EXPECT_TRUE(s.waitForText("probe 100x30")) << s.text();
  EXPECT_TRUE(s.waitForText("resize 100x30"));
  s.press("s");
  // The shell command sleeps 0.3 seconds after printing, which leaves time to see the normal
  // screen before the probe resumes.
  EXPECT_TRUE(s.waitForText("shell-ran")) << s.text();
  EXPECT_FALSE(s.screen().altScreen());
  EXPECT_TRUE(s.waitForText("probe 100x30"));
  EXPECT_TRUE(s.screen().altScreen());
  s.press("q");
  auto st = s.waitExit();
  ASSERT_TRUE(st);
  // 7 is the probe's exit code for q; a terminal that does not open gives 2.
  EXPECT_EQ(st->code, 7);
  EXPECT_FALSE(s.screen().altScreen());
  EXPECT_TRUE(s.cursor().visible);
  EXPECT_FALSE(s.screen().mouseReporting());
}

// The process state letter from /proc ('T' when stopped).
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself contain spaces or ')', so the search is
  // for the last one. In "12 (term-probe) T 1" the state is two characters after it. An unreadable
  // file gives '?'.
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

TEST_F(TermProbe, StopGivesTheTerminalBackAndContinueRedraws) {
  start();
  s.kill(SIGTSTP);
  // Waits for both the normal screen and state T, since one can come before the other. After 200
  // rounds it gives up and the checks below tell which is missing.
  for (int i = 0; i < 200 && (s.screen().altScreen() || processState(s.pid()) != 'T'); ++i) {
    s.pump(10);
  }
  EXPECT_FALSE(s.screen().altScreen());
  EXPECT_EQ(processState(s.pid()), 'T');
  EXPECT_TRUE(s.cursor().visible);
  s.kill(SIGCONT);
  for (int i = 0; i < 100 && !s.screen().altScreen(); ++i) s.pump(20);
  EXPECT_TRUE(s.screen().altScreen());
  EXPECT_TRUE(s.waitForText("probe 80x25"));
  // A key that arrives shows that input works again, not just the drawing.
  expectKey("F2", "key 3C00 shift 00");
}

TEST_F(TermProbe, RestoredAfterACrash) {
  start();
  // The probe calls abort(), which runs no destructors, so the terminal has to be restored without
  // the help of ~Terminal.
  s.press("k");
  auto st = s.waitExit();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->signal, SIGABRT);
  EXPECT_FALSE(s.screen().altScreen());
  EXPECT_TRUE(s.cursor().visible);
  EXPECT_FALSE(s.screen().mouseReporting());
}

TEST_F(TermProbe, AsciiStandInsWithoutUtf8) {
  SessionOptions o;
  o.env = {"LANG=C"};
  start({}, o);
  // The same bytes as in the UTF-8 case: corners become '+', the double line '=' and the accented
  // letter its base letter.
  EXPECT_EQ(s.row(3), "+=+ e");
}

TEST_F(TermProbe, FiftyRowRequestIsUndoneAtExit) {
  start({"--rows50"});
  // Looks in the raw output, as a resize request leaves no text on the screen. The sequence asks
  // for 50 rows of 80 columns.
  EXPECT_NE(s.transcript().find("\x1b[8;50;80t"), std::string::npos);
  s.press("q");
  ASSERT_TRUE(s.waitExit());
  EXPECT_NE(s.transcript().find("\x1b[8;25;80t"), std::string::npos);
}

TEST_F(TermProbe, MonochromeAttributes) {
  start({"--mono"});
  EXPECT_EQ(s.row(0), "probe 80x25 mono");
  // 0x1E on a monochrome screen: bright, so bold; no colour.
  EXPECT_TRUE(s.cell(0, 0).bold);
  EXPECT_EQ(s.cell(0, 0).fg, -1);
  EXPECT_TRUE(s.cell(1, 1).underline);  // attribute 0x01
  EXPECT_TRUE(s.cell(7, 2).reverse);    // attribute 0x70
  // The probe writes "0" here, so a blank shows that the character was hidden.
  EXPECT_EQ(s.cell(0, 1).ch, U' ');     // attribute 0x00 is invisible
}

}  // namespace
}  // namespace calvora::e2e
