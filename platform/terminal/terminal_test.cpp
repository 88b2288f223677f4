#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/terminal/key_codes.h"

namespace calvora {
namespace {

// A pseudo-terminal pair: the Terminal works on the slave, the test plays the
// terminal emulator on the master.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    grantpt(master_);
    unlockpt(master_);
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    setSize(80, 25);
    tcgetattr(slave_, &original_);
  }
  ~Pty() {
    ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  int slave() const { return slave_; }
  const termios& original() const { return original_; }
  void setSize(int w, int h) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(w);
    ws.ws_row = static_cast<unsigned short>(h);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void send(std::string_view s) { ASSERT_EQ(::write(master_, s.data(), s.size()), ssize_t(s.size())); }
  // Everything the program wrote until it stays quiet for quiet_ms.
  std::string drain(int quiet_ms = 30) {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, quiet_ms) > 0) {
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  void closeMaster() {
    ::close(master_);
    master_ = -1;
  }
  termios now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

 private:
  int master_ = -1, slave_ = -1;
  termios original_{};
};

TerminalOptions onPty(const Pty& pty) {
  TerminalOptions o;
  o.fd = pty.slave();
  o.mode = ScreenMode::Colour;
  o.utf8 = true;
  o.escdelay_ms = 25;
  return o;
}

bool contains(const std::string& hay, std::string_view needle) {
  return hay.find(needle) != std::string::npos;
}

TEST(Terminal, OpenSetsRawModeAndCloseRestores) {
  Pty pty;
  Terminal t;
  std::string error;
  ASSERT_TRUE(t.open(onPty(pty), &error)) << error;
  termios raw = pty.now();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  std::string out = pty.drain();
  for (const char* s : {"\x1b[?1049h", "\x1b[?1000h", "\x1b[?1002h", "\x1b[?1006h", "\x1b[>4;1m"}) {
    EXPECT_TRUE(contains(out, s)) << s + 1;
  }
  EXPECT_EQ(t.width(), 80);
  EXPECT_EQ(t.height(), 25);
  t.close();
  out = pty.drain();
  for (const char* s : {"\x1b[?1049l", "\x1b[?1006l", "\x1b[?1000l", "\x1b[?25h", "\x1b[0m"}) {
    EXPECT_TRUE(contains(out, s)) << s + 1;
  }
  EXPECT_EQ(pty.now().c_lflag, pty.original().c_lflag);
  EXPECT_EQ(pty.now().c_iflag, pty.original().c_iflag);
  t.close();  // twice is harmless
}

TEST(Terminal, OpenFailsClearly) {
  int null_fd = ::open("/dev/null", O_RDWR);
  TerminalOptions o;
  o.fd = null_fd;
  Terminal t;
  std::string error;
  EXPECT_FALSE(t.open(o, &error));
  EXPECT_EQ(error, "not a terminal");
  ::close(null_fd);

  Pty pty;
  Terminal first, second;
  ASSERT_TRUE(first.open(onPty(pty)));
  EXPECT_FALSE(second.open(onPty(pty), &error));
  EXPECT_EQ(error, "another terminal is open");
}

TEST(Terminal, PollDecodesKeysMouseAndLoneEsc) {
  Pty pty;
  Terminal t;
  ASSERT_TRUE(t.open(onPty(pty)));
  pty.drain();
  pty.send("\x1b[1;5A\x1b[<0;3;4M\x1b[<0;3;4m");
  auto e = t.poll(1000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, kbCtrlUp);
  EXPECT_EQ(e->shift, kShiftCtrl);
  e = t.poll(1000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputKind::MouseDown);
  EXPECT_EQ(e->x, 2);
  EXPECT_EQ(e->y, 3);
  e = t.poll(1000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputKind::MouseUp);
  pty.send("\x1b");
  e = t.poll(1000);  // comes out once the Esc delay has passed
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, kbEsc);
  EXPECT_FALSE(t.poll(0));
  EXPECT_FALSE(t.poll(20));
}

TEST(Terminal, PresentWritesDiffsAndCtrlLRedraws) {
  Pty pty;
  Terminal t;
  ASSERT_TRUE(t.open(onPty(pty)));
  pty.drain();
  CellBuffer screen(80, 25);
  t.present(screen);
  t.flush();
  std::string full = pty.drain();
  EXPECT_TRUE(contains(full, "\x1b[2J"));
  screen.at(10, 5) = {'Z', 0x1F};
  uint64_t before = t.bytesWritten();
  t.present(screen);
  t.flush();
  EXPECT_EQ(pty.drain(), "\x1b[6;11H\x1b[97;44mZ");
  EXPECT_EQ(t.bytesWritten() - before, 16u);
  t.setCursor(1, 1, true);
  EXPECT_EQ(pty.drain(), "\x1b[2;2H\x1b[?25h");
  // A keystroke in an input line: the cell, then the cursor one on, in one go.
  screen.at(1, 1).ch = 'k';
  t.present(screen);
  EXPECT_EQ(pty.drain(5), "");
  t.setCursor(2, 1, true);
  EXPECT_EQ(pty.drain(), "\x1b[37;40mk");
  pty.send(
      "\x0c"
      "a");  // Ctrl+L is taken by the terminal: full redraw
  auto e = t.poll(1000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, 0x1E61);
  std::string again = pty.drain();
  EXPECT_TRUE(contains(again, "\x1b[2J"));
  EXPECT_TRUE(contains(again, "Z"));
}

TEST(Terminal, ResizeSuspendResumeAndWake) {
  Pty pty;
  Terminal t;
  ASSERT_TRUE(t.open(onPty(pty)));
  CellBuffer screen(80, 25);
  screen.at(0, 0).ch = 'Q';
  t.present(screen);
  pty.drain();

  pty.setSize(100, 40);
  raise(SIGWINCH);
  auto e = t.poll(1000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputKind::Resize);
  EXPECT_EQ(e->width, 100);
  EXPECT_EQ(e->height, 40);

  t.suspend();
  EXPECT_TRUE(t.isSuspended());
  EXPECT_TRUE(contains(pty.drain(), "\x1b[?1049l"));
  EXPECT_EQ(pty.now().c_lflag, pty.original().c_lflag);
  pty.send("x");
  EXPECT_FALSE(t.poll(50));  // the shell owns the input while suspended
  t.resume();
  std::string redrawn = pty.drain();
  EXPECT_TRUE(contains(redrawn, "\x1b[?1049h"));
  EXPECT_TRUE(contains(redrawn, "Q"));
  e = t.poll(1000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, 0x2D78);

  // Suspended for a relay: our modes undone, raw mode kept, input not read.
  t.suspend(true);
  EXPECT_TRUE(contains(pty.drain(), "\x1b[?1049l"));
  EXPECT_EQ(pty.now().c_lflag & (ECHO | ICANON), 0u);
  pty.send("y");
  EXPECT_FALSE(t.poll(30));
  char relayed = 0;
  EXPECT_EQ(::read(pty.slave(), &relayed, 1), 1);
  EXPECT_EQ(relayed, 'y');
  t.close();
  EXPECT_EQ(pty.now().c_lflag, pty.original().c_lflag);
  ASSERT_TRUE(t.open(onPty(pty)));

  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    t.wake();
  });
  EXPECT_FALSE(t.poll(-1));
  waker.join();
}

// A child opens the terminal and dies of a signal, or calls exit() without
// closing it (sig 0); the terminal must be restored either way, and the child
// still ends as killed by the signal.
TEST(Terminal, RestoredOnFatalSignalsAndExit) {
  for (int sig : {SIGABRT, SIGTERM, 0}) {
    Pty pty;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Terminal t;
      if (!t.open(onPty(pty))) _exit(99);
      if (sig == SIGABRT) std::abort();
      if (sig == 0) std::exit(5);
      raise(sig);
      t.poll(0);  // SIGTERM goes to the exit chain, acted on at this safe point
      _exit(98);
    }
    int status = 0;
    std::string out;
    while (waitpid(pid, &status, WNOHANG) == 0) out += pty.drain(5);
    out += pty.drain(5);
    if (sig == 0) {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 5);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << sig << " status " << status;
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_TRUE(contains(out, "\x1b[?1049h")) << sig;
    EXPECT_TRUE(contains(out.substr(out.find("\x1b[?1049h")), "\x1b[?1049l")) << sig;
    EXPECT_EQ(pty.now().c_lflag, pty.original().c_lflag) << sig;
  }
}

// SIGTERM from another process wakes a poll() that waits without limit; the
// exit chain restores the terminal and the child ends as killed by SIGTERM.
TEST(Terminal, EndSignalWakesPollAndRestores) {
  Pty pty;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Terminal t;
    if (!t.open(onPty(pty))) _exit(99);
    if (::write(ready[1], "r", 1) != 1) _exit(96);
    for (;;) t.poll(-1);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  std::string out = pty.drain();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) out += pty.drain(5);
  out += pty.drain(5);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(contains(out.substr(out.find("\x1b[?1049h")), "\x1b[?1049l"));
  EXPECT_EQ(pty.now().c_lflag, pty.original().c_lflag);
  for (int fd : ready) ::close(fd);
}

}  // namespace
}  // namespace calvora

namespace calvora {
namespace {

// The terminal going away (its emulator closed) is a hang-up: the program gets
// SIGHUP rather than spinning on a dead terminal.
TEST(Terminal, LostTerminalIsAHangUp) {
  Pty pty;
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    pty.closeMaster();
    Terminal t;
    if (!t.open(onPty(pty))) _exit(99);
    if (::write(ready[1], "r", 1) != 1) _exit(96);
    char c;
    if (::read(go[0], &c, 1) != 1) _exit(97);
    for (int i = 0; i < 100; ++i) t.poll(50);
    _exit(98);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  pty.drain();
  pty.closeMaster();
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
}

}  // namespace
}  // namespace calvora

namespace calvora {
namespace {

// A stop signal that comes while a shell we run has the terminal is the
// shell's: after resume() we must not stop ourselves for it.
TEST(Terminal, StopWhileSuspendedIsNotOurs) {
  Pty pty;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Terminal t;
    if (!t.open(onPty(pty))) _exit(99);
    t.suspend();
    raise(SIGTSTP);
    t.resume();
    for (int i = 0; i < 5; ++i) t.poll(10);
    _exit(0);
  }
  int status = 0;
  pid_t r;
  while ((r = waitpid(pid, &status, WUNTRACED | WNOHANG)) == 0) pty.drain(5);
  ASSERT_EQ(r, pid);
  if (WIFSTOPPED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "stopped itself after resume";
  }
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace calvora
