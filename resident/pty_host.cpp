#include "resident/pty_host.h"

#include "platform/data_directory.h"
#include "platform/exit_chain.h"
#include "platform/process.h"
#include "platform/pty.h"
#include "platform/terminal/terminal_env.h"
#include "resident/idle_memory.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace calvora::resident {

namespace {

int g_signalPipe[2] = {-1, -1};

// A handler may interrupt any call, so it only writes the signal's number to the pipe and leaves
// the work to takeSignals(). errno is put back for the interrupted code. The pipe does not block:
// when it is full the byte is dropped instead of hanging the handler.
void OnSignal(int sig) {
  const int saved = errno;
  const char b = static_cast<char>(sig);
  if (g_signalPipe[1] >= 0) (void)!::write(g_signalPipe[1], &b, 1);
  errno = saved;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Takes short writes and full non-blocking descriptors in its stride: on EAGAIN it waits up to 100
// ms for room and tries again, so the caller is held until all is written or the write fails
// otherwise.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the other side is gone
    }
  }
}

}  // namespace

PtyHost::PtyHost(int ttyFd, uint16_t hotKey, int escDelayMs)
    : tty_(ttyFd), hotKey_(hotKey), filter_(hotKey, escDelayMs), kernel_(*this) {
  WindowSize(tty_, &rows_, &cols_);
  feeder_ = std::make_unique<MirrorFeeder>(rows_, cols_, detectUtf8(TerminalEnv::fromProcess()));
}

std::string PtyHost::repaintHosted() { return feeder_->repaint(); }

PtyHost::~PtyHost() {
  feeder_.reset();
  if (exitStep_ != 0) RemoveExitStep(exitStep_);
  if (raw_) ::tcsetattr(tty_, TCSAFLUSH, &saved_);
  if (master_ >= 0) ::close(master_);
  if (child_ > 0 && !ended_) {
    ::kill(-child_, SIGHUP);
    ::waitpid(child_, nullptr, 0);
  }
  signal(SIGWINCH, SIG_DFL);
  for (int& fd : g_signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool PtyHost::start(const std::string& shell, const std::vector<std::string>& env, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  if (::tcgetattr(tty_, &saved_) != 0) return fail("not a terminal");
  PtyPair pty;
  if (!OpenPty(&saved_, rows_, cols_, &pty, error)) return false;
  SpawnOptions shellOptions;
  shellOptions.argv = {shell};
  const size_t slash = shell.rfind('/');
  shellOptions.argv0 = slash == std::string::npos ? shell : shell.substr(slash + 1);
  shellOptions.env = env;
  // The user's shell starts where the user was, not in the data directory.
  const std::string start = StartDirectory();
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr || start != here) {
    shellOptions.directory = start;
    shellOptions.env.push_back("PWD=" + start);
  }
  shellOptions.terminal = pty.slave;
  shellOptions.closeOthers = true;
  if (!SpawnProcess(shellOptions, &child_, error)) {
    ClosePty(pty);
    return false;
  }
  ::close(pty.slave);
  master_ = pty.master;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return fail("no pipe");
  installSignals();
  InstallExitSignals();  // the hang-up and SIGTERM are the exit chain's
  exitStep_ = AddExitStep([this] { endForExit(); });
  // Not flushed: what the user typed since the planner let go of the
  // terminal (a line, the hot key) is relayed on the first turn.
  termios raw = saved_;
  ::cfmakeraw(&raw);
  ::tcsetattr(tty_, TCSADRAIN, &raw);
  raw_ = true;
  return true;
}

// The exit chain's step (a hang-up or SIGTERM, in the relay or inside a
// pop-up): the real terminal gets its settings back and the hosted shell
// its hang-up; the shell is waited for a moment, so that it is gone when we
// are (one that ignores the hang-up is left to run on its own).
void PtyHost::endForExit() {
  exitStep_ = 0;
  if (raw_) ::tcsetattr(tty_, TCSAFLUSH, &saved_);
  raw_ = false;
  if (child_ <= 0 || ended_) return;
  ::kill(-child_, SIGHUP);
  ::kill(child_, SIGHUP);  // in case it left its own process group
  for (int i = 0; i < kShellGoneWaitMs / 10; ++i) {
    if (::waitpid(child_, nullptr, WNOHANG) == child_) {
      ended_ = true;
      return;
    }
    ::usleep(10000);
  }
}

void PtyHost::installSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGWINCH, SIGCHLD}) ::sigaction(sig, &sa, nullptr);
}

void PtyHost::watch(int fd, std::function<void()> onReadable) {
  watches_.push_back({fd, std::move(onReadable)});
  fdsStale_ = true;
}

void PtyHost::unwatch(int fd) {
  std::erase_if(watches_, [fd](const Watch& w) { return w.fd == fd; });
  fdsStale_ = true;
}

void PtyHost::writeTty(std::string_view bytes) { WriteAll(tty_, bytes); }

void PtyHost::writePty(std::string_view bytes) {
  kernel_.setBusy(kBusyKeyboard, true);
  WriteAll(master_, bytes);
  kernel_.setBusy(kBusyKeyboard, false);
}

PtyHost::Read PtyHost::relayOutput(int64_t now) {
  if (!readBuf_) readBuf_ = std::make_unique<char[]>(kReadChunk);
  const ssize_t n = ::read(master_, readBuf_.get(), kReadChunk);
  if (n > 0) {
    const std::string_view bytes(readBuf_.get(), static_cast<size_t>(n));
    writeTty(bytes);
    feeder_->feed(bytes);
    lastOutput_ = lastActivity_ = now;
    trimDue_ = true;
    return Read::Data;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Read::Empty;
  return Read::Closed;  // EIO: no program holds the hosted side any more
}

void PtyHost::relayInput(int64_t now) {
  char buf[4096];
  const ssize_t n = ::read(tty_, buf, sizeof buf);
  if (n <= 0) {
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // The real terminal hung up: the exit chain ends the shell and us at
      // the next turn, as for a hang-up signal (or, with the hang-up
      // ignored, the shell goes and the relay ends with it).
      ttyGone_ = true;
      fdsStale_ = true;
      ::raise(SIGHUP);
      if (PendingExitSignal() == 0) ::kill(-child_, SIGHUP);
    }
    return;
  }
  lastActivity_ = lastInput_ = now;
  trimDue_ = true;
  // A resize made before these keys were typed reaches the hosted side
  // before they do (its signal came first, but perhaps after the poll).
  takeSignals();
  int hits = 0;
  const std::string pass = filter_.feed(std::string_view(buf, static_cast<size_t>(n)), now, hits);
  if (!pass.empty()) writePty(pass);
  const uint8_t scan = static_cast<uint8_t>(hotKey_ & 0xFF);
  const uint8_t shift = static_cast<uint8_t>(hotKey_ >> 8);
  for (int i = 0; i < hits && hotKeyLive_; ++i) {
    const bool idle = kernel_.popupPending() == 0;
    kernel_.keyboardInterrupt(scan, shift);
    if (idle && kernel_.popupPending() != 0) nextTick_ = now;  // the timer starts with the request
  }
}

bool PtyHost::requestPopup(int slot) {
  const bool idle = kernel_.popupPending() == 0;
  if (!kernel_.requestSlot(slot)) return false;
  if (idle) nextTick_ = NowMs();  // the timer starts with the request
  return true;
}

int64_t PtyHost::msSinceInput() const { return NowMs() - lastInput_; }

void PtyHost::tick(int64_t now) {
  const std::string late = filter_.flush(now);
  if (!late.empty()) writePty(late);
  if (kernel_.popupPending() == 0 || now < nextTick_) return;
  nextTick_ = now + kTickMs;
  const bool quiet = now - lastOutput_ >= kTickMs;
  kernel_.timerInterrupt();
  if (quiet && feeder_->atGround()) kernel_.dosIdle();
}

void PtyHost::followSize() {
  int rows = rows_, cols = cols_;
  if (!WindowSize(tty_, &rows, &cols) || (rows == rows_ && cols == cols_)) return;
  rows_ = rows;
  cols_ = cols;
  feeder_->resize(rows, cols);
  SetWindowSize(master_, rows, cols);  // the hosted foreground gets SIGWINCH
}

bool PtyHost::shellEnded() {
  if (ended_) return true;
  if (!childChanged_) return false;
  childChanged_ = false;
  int status = 0;
  // SIGCHLD also comes when the shell is merely stopped; waitpid() then gives 0 and the host goes
  // on.
  const pid_t r = ::waitpid(child_, &status, WNOHANG);
  if (r == child_) {
    ended_ = true;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  }
  return ended_;
}

void PtyHost::takeSignals() {
  char sig[64];
  for (;;) {
    const ssize_t k = ::read(g_signalPipe[0], sig, sizeof sig);
    if (k <= 0) return;
    for (ssize_t i = 0; i < k; ++i) {
      if (sig[i] == SIGCHLD) childChanged_ = true;
      if (sig[i] == SIGWINCH) followSize();
    }
  }
}

void PtyHost::serveWatches() {
  for (size_t i = kFixedFds; i < fds_.size(); ++i) {
    if (!(fds_[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    for (const Watch& w : watches_) {
      if (w.fd == fds_[i].fd) {
        auto call = w.onReadable;  // the handler may change the watches
        call();
        break;
      }
    }
  }
}

// After a quiet second: the buffers of a burst and the pages nothing runs.
void PtyHost::trimIdle() {
  feeder_->trim();
  readBuf_.reset();
  TrimIdleMemory();
  trimDue_ = false;
}

// Until the next tick, the end of a held prefix or the trim after a quiet
// second; without any of them, until something happens.
int PtyHost::pollTimeout(int64_t now) const {
  std::optional<int64_t> wake = filter_.deadline();
  auto earliest = [&wake](int64_t at) { wake = std::min(wake.value_or(at), at); };
  if (kernel_.popupPending() != 0) earliest(nextTick_);
  if (trimDue_) earliest(lastActivity_ + kIdleTrimMs);
  if (!wake) return -1;
  // With now at 5000 and a tick due at 5030 this gives 30; a time already past gives 0. Waking
  // early at the upper limit does no harm, since run() tests each due time again.
  return static_cast<int>(std::clamp<int64_t>(*wake - now, 0, kIdleTrimMs));
}

int PtyHost::run() {
  int64_t now = NowMs();
  lastActivity_ = now;
  trimDue_ = true;  // what started the host is not needed while it relays
  bool ptyOpen = true;
  while (ptyOpen) {
    ExitIfSignalled();  // a safe point: between two turns of the relay
    if (fdsStale_) {
      fds_ = {{master_, POLLIN, 0},
              {ttyGone_ ? -1 : tty_, POLLIN, 0},
              {g_signalPipe[0], POLLIN, 0},
              {ExitSignalFd(), POLLIN, 0}};
      for (const Watch& w : watches_) fds_.push_back({w.fd, POLLIN, 0});
      fdsStale_ = false;
    }
    const int n = ::poll(fds_.data(), fds_.size(), pollTimeout(now));
    if (n < 0 && errno != EINTR) break;
    now = NowMs();
    if (n > 0) {
      if (fds_[0].revents & (POLLIN | POLLHUP | POLLERR)) ptyOpen = relayOutput(now) != Read::Closed;
      if (fds_[1].revents & (POLLIN | POLLHUP | POLLERR)) relayInput(now);
      if (fds_[2].revents & POLLIN) takeSignals();
      if (fds_[3].revents & POLLIN) OnExitSignalFd();
      serveWatches();
    }
    tick(now);
    if (trimDue_ && now - lastActivity_ >= kIdleTrimMs) trimIdle();
    if (shellEnded()) {
      while (relayOutput(now) == Read::Data) {}
      break;
    }
  }
  if (!ended_) {
    int status = 0;
    ::waitpid(child_, &status, 0);
    ended_ = true;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  }
  if (exitStep_ != 0) RemoveExitStep(exitStep_);
  exitStep_ = 0;
  if (raw_) ::tcsetattr(tty_, TCSAFLUSH, &saved_);
  raw_ = false;
  return exitStatus_;
}

void PtyHost::drainDuringPopup(int stopFd) {
  char buf[65536];
  for (;;) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (fds[0].revents & (POLLHUP | POLLERR)) return;
    if (fds[0].revents & POLLIN) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) feeder_->feed(std::string_view(buf, static_cast<size_t>(n)));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
  }
}

void PtyHost::popup(const std::function<void()>& body) {
  // Held input goes to the hosted program first: it was typed before.
  const std::string held = filter_.flush(0, true);
  if (!held.empty()) writePty(held);
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) return;
  std::thread drain([this, fd = stop[0]] { drainDuringPopup(fd); });
  body();
  (void)!::write(stop[1], "x", 1);
  // After this no other caller feeds the mirror, and what the drain queued is part of the repaint
  // below.
  drain.join();
  ::close(stop[0]);
  ::close(stop[1]);
  termios raw = saved_;
  ::cfmakeraw(&raw);
  ::tcsetattr(tty_, TCSANOW, &raw);
  installSignals();  // the planner's terminal had its own while it ran
  // Asks for the size directly, as a SIGWINCH during the body may not have reached the pipe.
  followSize();
  writeTty(repaintHosted());
  nextTick_ = NowMs() + kTickMs;
  childChanged_ = true;  // the planner's own handlers had SIGCHLD meanwhile
  lastActivity_ = NowMs();
  trimDue_ = true;  // the planner is out again: so go its pages
}

}  // namespace calvora::resident
