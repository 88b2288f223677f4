#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/exit_chain.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/terminal_env.h"

namespace calvora {
namespace {

// State shared with signal handlers and the exit hook. Only one Terminal is
// open at a time; these describe it.
std::atomic<Terminal*> g_open{nullptr};
std::atomic<int> g_fd{-1};  // the terminal to restore, -1 when none
termios g_saved{};          // its settings before open()
char g_restore[160];        // bytes that undo our modes
size_t g_restore_len = 0;
std::atomic<int> g_wake_fd{-1};        // write end of the wake pipe
std::atomic<bool> g_suspended{false};  // the terminal is given to another program

// Restored at once, in the handler. SIGHUP, SIGTERM and SIGINT go to the exit
// chain instead, whose step closes the terminal at the next safe point.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP};
constexpr int kMaxSignal = 65;
struct sigaction g_old[kMaxSignal];
bool g_installed[kMaxSignal];

constexpr char kWake = 'w', kWinch = 'W', kTstp = 'T', kCont = 'C';

void notify(char what) {
  int fd = g_wake_fd.load();
  if (fd >= 0) {
    ssize_t r = ::write(fd, &what, 1);
    (void)r;  // a full pipe already holds a wake-up
  }
}

void onNotifySignal(int sig) {
  // A stop key typed while another program (the shell we run) has the
  // terminal is that program's; acting on it later would stop us by surprise.
  if (sig == SIGTSTP && g_suspended.load()) return;
  int saved = errno;
  notify(sig == SIGWINCH ? kWinch : sig == SIGTSTP ? kTstp : kCont);
  errno = saved;
}

// Restores the terminal, then hands the signal to whoever had it before: their
// handler, or the default action (re-raised; it is delivered when we return).
void onFatalSignal(int sig, siginfo_t* info, void* ctx) {
  Terminal::emergencyRestore();
  if (sig <= 0 || sig >= kMaxSignal) return;
  struct sigaction old = g_old[sig];
  sigaction(sig, &old, nullptr);
  if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction != nullptr) {
    old.sa_sigaction(sig, info, ctx);
  } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
    old.sa_handler(sig);
  } else if (old.sa_handler == SIG_DFL) {
    raise(sig);
  }
}

void install(int sig, void (*handler)(int), void (*action)(int, siginfo_t*, void*)) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  if (action != nullptr) {
    sa.sa_sigaction = action;
    sa.sa_flags = SA_SIGINFO;
  } else {
    sa.sa_handler = handler;
    sa.sa_flags = SA_RESTART;
  }
  if (sigaction(sig, &sa, &g_old[sig]) == 0) g_installed[sig] = true;
}

void installSignals() {
  for (int sig : kFatalSignals) install(sig, nullptr, onFatalSignal);
  InstallExitSignals();
  AddExitAtOnceAction(&Terminal::emergencyRestore);  // a repeated signal ends us at once
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) install(sig, onNotifySignal, nullptr);
}

void removeSignals() {
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (!g_installed[sig]) continue;
    sigaction(sig, &g_old[sig], nullptr);
    g_installed[sig] = false;
  }
}

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void appendRestore(std::string& s, CursorStyle style, int rows, int cols) {
  s += "\x1b[0m\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[>4m";
  if (style == CursorStyle::Decscusr) s += "\x1b[0 q";
  if (style == CursorStyle::LinuxConsole) s += "\x1b[?0c";
  s += "\x1b[?25h\x1b[?1049l";
  if (rows > 0 && cols > 0) s += "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

}  // namespace

Terminal::Terminal() = default;

Terminal::~Terminal() { close(); }

void Terminal::emergencyRestore() noexcept {
  int fd = g_fd.exchange(-1);
  if (fd < 0) return;
  size_t off = 0;
  while (off < g_restore_len) {
    ssize_t n = ::write(fd, g_restore + off, g_restore_len - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
  tcsetattr(fd, TCSANOW, &g_saved);
}

bool Terminal::open(const TerminalOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (isOpen()) return fail("the terminal is already open");
  Terminal* expected = nullptr;
  if (!g_open.compare_exchange_strong(expected, this)) return fail("another terminal is open");
  options_ = options;
  int fd = options.fd;
  own_fd_ = fd < 0;
  // Our own terminal only when the process may take the screen: a caller
  // that passes a descriptor has decided that itself.
  if (own_fd_) {
    std::string unfit = unfitTerminalReason(TerminalEnv::fromProcess(), isatty(STDOUT_FILENO) == 1);
    if (!unfit.empty()) {
      g_open = nullptr;
      return fail(unfit);
    }
  }
  if (own_fd_) fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    g_open = nullptr;
    return fail(std::string("cannot open the terminal: ") + std::strerror(errno));
  }
  if (!isatty(fd) || tcgetattr(fd, &saved_termios_) != 0) {
    if (own_fd_) ::close(fd);
    g_open = nullptr;
    return fail("not a terminal");
  }
  if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (own_fd_) ::close(fd);
    g_open = nullptr;
    return fail(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  fd_ = fd;
  TerminalEnv env = TerminalEnv::fromProcess();
  render_.mode = options.mode.value_or(detectScreenMode(env));
  render_.utf8 = options.utf8.value_or(detectUtf8(env));
  render_.cursor_style = detectCursorStyle(env);
  KeyDecoderOptions dopt;
  dopt.escdelay_ms = options.escdelay_ms.value_or(detectEscDelay(env));
  dopt.utf8 = render_.utf8;
  uint8_t erase = saved_termios_.c_cc[VERASE];
  dopt.erase_char = erase == 0x08 ? 0x08 : 0x7F;
  decoder_ = KeyDecoder(dopt);
  mouse_ = MouseTracker(options.mouse_timings);
  g_wake_fd = wake_pipe_[1];
  readSize();
  if (options.handle_signals) installSignals();
  exit_step_ = AddExitStep([this] { close(); });  // exit(), end signals
  if (!enterScreen()) {
    std::string why = std::string("cannot set up the terminal: ") + std::strerror(errno);
    close();
    return fail(why);
  }
  if (options.rows50 && height_ != 50) {
    saved_width_ = width_;
    saved_height_ = height_;
    updateRestoreBytes();
    writeAll("\x1b[8;50;" + std::to_string(width_) + "t");
    waitInput(200);  // the terminal answers with SIGWINCH when it can
    readSize();
  }
  return true;
}

// The bytes a signal handler writes to undo our modes, kept ready because a
// handler may not build them.
void Terminal::updateRestoreBytes() {
  std::string restore;
  appendRestore(restore, render_.cursor_style, saved_height_, saved_width_);
  g_restore_len = 0;
  std::memcpy(g_restore, restore.data(), std::min(restore.size(), sizeof g_restore));
  g_restore_len = std::min(restore.size(), sizeof g_restore);
}

bool Terminal::enterScreen() {
  g_saved = saved_termios_;
  updateRestoreBytes();
  termios raw = saved_termios_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) return false;
  g_fd = fd_;
  std::string enter = "\x1b[?1049h\x1b[>4;1m\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  if (options_.mouse) enter += "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
  writeAll(enter);
  screen_state_ = TerminalScreenState{};
  have_shown_ = false;
  frame_pending_ = false;
  out_.clear();
  return true;
}

void Terminal::leaveScreen(bool keep_raw) {
  std::string restore;
  appendRestore(restore, render_.cursor_style, saved_height_, saved_width_);
  writeAll(restore);
  if (keep_raw) return;  // g_fd stays: a crash still restores the termios
  tcsetattr(fd_, TCSADRAIN, &saved_termios_);
  g_fd = -1;
}

void Terminal::close() {
  if (fd_ < 0) return;
  if (exit_step_ != 0) RemoveExitStep(exit_step_);
  exit_step_ = 0;
  if (!suspended_) {
    flush();
    leaveScreen();
  } else if (g_fd.load() == fd_) {
    tcsetattr(fd_, TCSADRAIN, &saved_termios_);  // suspended in raw mode
    g_fd = -1;
  }
  suspended_ = false;
  g_suspended = false;
  if (options_.handle_signals) removeSignals();
  g_wake_fd = -1;
  ::close(wake_pipe_[0]);
  ::close(wake_pipe_[1]);
  wake_pipe_[0] = wake_pipe_[1] = -1;
  if (own_fd_) ::close(fd_);
  fd_ = -1;
  have_shown_ = false;
  queue_.clear();
  g_open = nullptr;
}

void Terminal::writeAll(const std::string& bytes) {
  if (fd_ < 0 || hung_up_) return;
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
      bytes_written_ += static_cast<uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      hangUp();
      return;
    }
  }
}

// The terminal went away (EIO, end of input): that is a hang-up, whoever
// handles SIGHUP ends the program; meanwhile nothing is read or written.
void Terminal::hangUp() {
  if (hung_up_) return;
  hung_up_ = true;
  g_fd = -1;
  raise(SIGHUP);
}

void Terminal::readSize() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    width_ = ws.ws_col;
    height_ = ws.ws_row;
  }
}

void Terminal::present(const CellBuffer& screen) {
  if (fd_ < 0 || suspended_) return;
  const CellBuffer* next = &screen;
  CellBuffer clipped;
  if (screen.width() > width_ || screen.height() > height_) {
    // Cells past the terminal's edge would wrap and scroll it.
    clipped.resize(std::min(screen.width(), width_), std::min(screen.height(), height_));
    for (int y = 0; y < clipped.height(); ++y) {
      for (int x = 0; x < clipped.width(); ++x) clipped.at(x, y) = screen.at(x, y);
    }
    next = &clipped;
  }
  ScreenRenderer::renderCells(out_, have_shown_ ? &shown_ : nullptr, *next, screen_state_, render_);
  shown_ = *next;
  have_shown_ = true;
  frame_pending_ = true;
}

void Terminal::setCursor(int x, int y, bool visible, CursorShape shape) {
  CursorState want{x, y, visible, shape};
  if (want == cursor_ && !frame_pending_) return;
  cursor_ = want;
  if (fd_ < 0 || suspended_ || !have_shown_) return;
  frame_pending_ = true;
  flush();
}

void Terminal::flush() {
  if (!frame_pending_ || fd_ < 0 || suspended_) return;
  ScreenRenderer::renderCursor(out_, shown_, screen_state_, cursor_, render_);
  writeAll(out_);
  out_.clear();
  frame_pending_ = false;
}

void Terminal::redraw() {
  if (!have_shown_) return;
  CellBuffer copy = shown_;
  have_shown_ = false;
  present(copy);
  flush();
}

void Terminal::wake() { notify(kWake); }

void Terminal::bell() {
  if (!suspended_) writeAll("\a");
}

void Terminal::suspend(bool keep_raw) {
  if (fd_ < 0 || suspended_) return;
  flush();
  leaveScreen(keep_raw);
  suspended_ = true;
  g_suspended = true;
  mouse_.reset();
  decoder_.flush(0, true);
}

void Terminal::resume() {
  if (fd_ < 0 || !suspended_) return;
  suspended_ = false;
  g_suspended = false;
  int w = width_, h = height_;
  if (!enterScreen()) return;
  readSize();
  if (w != width_ || h != height_) {
    InputEvent e;
    e.kind = InputKind::Resize;
    e.width = width_;
    e.height = height_;
    queue_.push_back(e);
  }
  if (!shown_.width()) return;
  CellBuffer copy = shown_;
  present(copy);
  flush();
}

// Handles what signal handlers and wake() put in the pipe. True on wake().
bool Terminal::drainWakePipe() {
  bool woke = false;
  char buf[64];
  ssize_t n;
  while ((n = ::read(wake_pipe_[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      switch (buf[i]) {
        case kWake: woke = true; break;
        case kWinch: onResize(); break;
        case kTstp: onStop(); break;
        case kCont: onContinue(); break;
        default: break;
      }
    }
  }
  return woke;
}

void Terminal::onResize() {
  int w = width_, h = height_;
  readSize();
  if (w == width_ && h == height_) return;
  invalidate();  // the terminal may have reflowed what it showed
  InputEvent e;
  e.kind = InputKind::Resize;
  e.width = width_;
  e.height = height_;
  queue_.push_back(e);
}

// SIGTSTP (kill -TSTP; the keys do not send it in raw mode): give the terminal
// back, stop, and take it again when continued.
void Terminal::onStop() {
  bool was_suspended = suspended_;
  suspend();
  struct sigaction dfl {
  }, ours{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  raise(SIGSTOP);
  sigaction(SIGTSTP, &ours, nullptr);
  if (!was_suspended) resume();
  skip_cont_ = true;  // the SIGCONT that woke us is handled
}

// SIGCONT after a stop we did not see (SIGSTOP): the shell may have reset the
// terminal; set our modes again and redraw.
void Terminal::onContinue() {
  if (skip_cont_) {
    skip_cont_ = false;
    return;
  }
  if (suspended_) return;
  suspended_ = true;
  resume();
}

int Terminal::nextTimeout(int timeout_ms, int64_t start, int64_t now) const {
  int64_t wait = timeout_ms < 0 ? -1 : std::max<int64_t>(0, start + timeout_ms - now);
  auto consider = [&](std::optional<int64_t> d) {
    if (!d) return;
    int64_t w = std::max<int64_t>(0, *d - now);
    if (wait < 0 || w < wait) wait = w;
  };
  if (!suspended_) {
    consider(decoder_.deadline());
    consider(mouse_.deadline());
  }
  return static_cast<int>(std::min<int64_t>(wait, 1 << 30));
}

void Terminal::collect(int64_t now) {
  decoder_.flush(now);
  while (auto d = decoder_.next()) {
    InputEvent e = d->event;
    if (e.kind == InputKind::None) continue;
    if (e.kind == InputKind::Key && e.key_code == kbCtrlL && e.shift == kShiftCtrl &&
        options_.ctrl_l_redraws) {
      redraw();
      continue;
    }
    if (e.kind != InputKind::Key) e = mouse_.process(e, now);
    queue_.push_back(e);
  }
  if (auto a = mouse_.tick(now)) queue_.push_back(*a);
}

std::optional<InputEvent> Terminal::poll(int timeout_ms) {
  if (fd_ < 0) return std::nullopt;
  flush();
  int64_t start = nowMs();
  for (;;) {
    ExitIfSignalled();  // a safe point: the program is between two events
    int64_t now = nowMs();
    if (!suspended_) collect(now);
    if (!queue_.empty()) {
      InputEvent e = queue_.front();
      queue_.pop_front();
      return e;
    }
    bool expired = timeout_ms >= 0 && now - start >= timeout_ms;
    int wait = expired ? 0 : nextTimeout(timeout_ms, start, now);
    pollfd fds[3] = {{wake_pipe_[0], POLLIN, 0}, {ExitSignalFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
    int nfds = suspended_ || hung_up_ ? 2 : 3;
    int r = ::poll(fds, static_cast<nfds_t>(nfds), wait);
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (r <= 0) {
      if (expired) return std::nullopt;
      continue;
    }
    if (fds[1].revents & POLLIN) OnExitSignalFd();
    if ((fds[0].revents & POLLIN) && drainWakePipe() && queue_.empty()) return std::nullopt;
    if (nfds == 3 && fds[2].revents) readInput(nowMs());
  }
}

void Terminal::readInput(int64_t now) {
  char buf[4096];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    decoder_.feed(std::string_view(buf, static_cast<size_t>(n)), now);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    hangUp();
  }
}

bool Terminal::waitInput(int timeout_ms) {
  pollfd p{wake_pipe_[0], POLLIN, 0};
  int r = ::poll(&p, 1, timeout_ms);
  if (r > 0) drainWakePipe();
  return r > 0;
}

}  // namespace calvora
