/*
 * Checks PtySession against small /bin/sh scripts with known output, covering screen contents,
 * environment, input, exit status and timeouts. A bare VirtualTerminal and the program lookup are
 * tested as well.
 */
#include "tests/e2e/pty_session.h"

#include <gtest/gtest.h>

#include <csignal>

namespace calvora::e2e {
namespace {

SessionOptions sized(int w, int h, std::vector<std::string> env = {}) {
  SessionOptions o;
  o.width = w;
  o.height = h;
  o.env = std::move(env);
  return o;
}

TEST(PtySession, ReadsTextAndColoursAndExitCode) {
  PtySession s;
  std::string error;
  ASSERT_TRUE(s.start(
      "/bin/sh",
      {"-c", "printf 'hello \\033[31mred\\033[0m \\033[1;97;44mbold\\033[0m \\342\\224\\200'; exit 3"},
      sized(40, 5), &error))
      << error;
  auto st = s.waitExit();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->code, 3);
  EXPECT_TRUE(st->exited());
  EXPECT_EQ(s.row(0), "hello red bold \u2500");
  auto red = s.screen().find("red");
  ASSERT_TRUE(red);
  EXPECT_EQ(s.cell(red->first, 0).fg, 1);
  EXPECT_EQ(s.cell(0, 0).fg, -1);
  // "hello red " fills columns 0 to 9, so column 10 is the b of "bold".
  auto bold = s.cell(10, 0);
  EXPECT_TRUE(bold.bold);
  EXPECT_EQ(bold.fg, 15);
  EXPECT_EQ(bold.bg, 4);
  // SGR 97 is bright white, 8 + 7 = 15, and 44 is blue. Blue is 4 in ANSI order but 1 in PC order,
  // which gives 1 * 16 + 15 = 0x1F.
  EXPECT_EQ(bold.pcAttribute(), 0x1F);
}

TEST(PtySession, SizeEnvironmentAndInput) {
  PtySession s;
  ASSERT_TRUE(s.start("/bin/sh",
                      {"-c", "stty size; echo \"$TERM $FOO ${BAR-unset}\"; read line; echo \"got:$line\""},
                      sized(33, 7, {"FOO=foo", "BAR"})));
  // stty prints rows before columns, so a 33 by 7 terminal reads "7 33".
  ASSERT_TRUE(s.waitForText("7 33"));
  ASSERT_TRUE(s.waitForText("xterm-256color foo unset"));
  s.type("abc");
  s.press("Enter");
  ASSERT_TRUE(s.waitForText("got:abc")) << s.text();
  EXPECT_EQ(s.waitExit()->code, 0);
}

TEST(PtySession, FailuresAndTimeouts) {
  PtySession s;
  std::string error;
  // The fork itself succeeds here; the failed exec is reported back through the error pipe.
  EXPECT_FALSE(s.start("/nonexistent/program", {}, {}, &error));
  EXPECT_NE(error.find("cannot start /nonexistent/program"), std::string::npos) << error;

  PtySession sleeper;
  ASSERT_TRUE(sleeper.start("/bin/sh", {"-c", "echo waiting; sleep 30"}));
  EXPECT_FALSE(sleeper.waitForText("never shown", 200));
  EXPECT_TRUE(sleeper.waitStable(50, 2000));
  // The timeout gives no status and leaves the program running, so the SIGTERM below is what ends
  // it.
  EXPECT_FALSE(sleeper.waitExit(100));
  sleeper.kill(SIGTERM);
  auto st = sleeper.waitExit();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->signal, SIGTERM);

  VirtualTerminal vt(10, 2);
  std::string bytes;
  EXPECT_FALSE(vt.keyBytes("Hyper+Q", bytes));
  EXPECT_FALSE(vt.keyBytes("F13", bytes));
  EXPECT_TRUE(vt.mouseBytes(1, 1, MouseButton::Left, true).empty());  // no reporting asked for
}

TEST(PtySession, ProgramPathFindsBuiltPrograms) {
  EXPECT_EQ(ProgramPath("no-such-program-here"), "");
  std::string probe = ProgramPath("term-probe");
  if (probe.empty()) GTEST_SKIP() << "term-probe is not built";
  EXPECT_NE(probe.find("term-probe"), std::string::npos);
}

}  // namespace
}  // namespace calvora::e2e
