// Exit chain and exit signals.
//
// States of the chain:
//   idle --RunExitChain (atexit, a caller, ExitIfSignalled)--> running
//   running --last step done--> idle (empty; steps added later run at the next call)
// States of the exit signals:
//   none --handler, first SIGHUP/SIGTERM/SIGINT--> pending(sig)
//   pending(sig) --ExitIfSignalled at a safe point (no ExitDeferral alive)-->
//                 chain run, then killed by sig (or the exit code set for it)
//   pending(sig) --the same signal again, from another process--> killed by sig at once
//
// Invariants:
//  1. The handler only reads and sets sig_atomic_t and lock-free atomics and
//     calls async-signal-safe functions (write, getpid, sigaction, sigprocmask,
//     raise, _exit) and the registered at-once actions.
//  2. The three exit signals are blocked while the handler runs, so its test
//     and set of the pending signal is not interleaved with another.
//  3. A step leaves the list before it runs: it runs at most once, whatever it
//     does (adds or removes steps, calls RunExitChain, throws).
//  4. The chain's storage is never destroyed: it may run from atexit after the
//     static destructors of other files.
//  5. Only a repeat from another process counts as the user insisting: our own
//     raise() (the terminal turning a lost terminal into SIGHUP) does not, nor
//     does a repeated SIGHUP, which a hang-up delivers twice (the kernel, then
//     the shell passing it on to its jobs).
#include "platform/exit_chain.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace calvora {
namespace {

struct Step {
  ExitStepId id;
  std::function<void()> run;
};

struct Chain {
  std::mutex mu;
  std::vector<Step> steps;  // oldest first
  ExitStepId next_id = 1;
  bool atexit_registered = false;
};

Chain& TheChain() {
  static Chain* chain = new Chain;  // never destroyed (invariant 4)
  return *chain;
}

constexpr int kExitSignals[] = {SIGHUP, SIGTERM, SIGINT};
constexpr int kMaxAtOnce = 4;

volatile std::sig_atomic_t g_pending = 0;
std::atomic<bool> g_running{false};
std::atomic<bool> g_signals_installed{false};
std::atomic<int> g_pipe_read{-1};
std::atomic<int> g_pipe_write{-1};
std::atomic<ExitAtOnceAction> g_at_once[kMaxAtOnce];
int g_deferrals = 0;  // live ExitDeferral objects (the program's own thread)
int g_exit_code[65];  // SetSignalExitCode + 1 by signal; 0: ended by the signal

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<ExitAtOnceAction>::is_always_lock_free);

bool SentByUs(const siginfo_t* info) {
  return info != nullptr && info->si_code <= 0 && info->si_pid == getpid();
}

// Ends the process by `sig` with its default action. Async-signal-safe.
[[noreturn]] void EndBySignal(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // blocked inside its own handler
  _exit(128 + sig);
}

void RunAtOnceActions() {
  for (auto& slot : g_at_once) {
    if (ExitAtOnceAction action = slot.load()) action();
  }
}

void OnExitSignal(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  if (g_pending == 0) {
    g_pending = sig;
  } else if (g_pending == sig && sig != SIGHUP && !SentByUs(info)) {
    RunAtOnceActions();
    EndBySignal(sig);
  }
  const int fd = g_pipe_write.load();
  if (fd >= 0) {
    const char byte = static_cast<char>(sig);
    ssize_t n = write(fd, &byte, 1);
    (void)n;  // a full pipe already wakes its reader
  }
  errno = saved;
}

bool HasDefaultAction(int sig) {
  struct sigaction current {};
  if (sigaction(sig, nullptr, &current) != 0) return false;
  if (current.sa_flags & SA_SIGINFO) return current.sa_sigaction == nullptr;
  return current.sa_handler == SIG_DFL;
}

void InstallHandler(int sig) {
  struct sigaction sa {};
  sa.sa_sigaction = OnExitSignal;
  // Restarted calls: code below a safe point need not expect EINTR from us.
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int s : kExitSignals) sigaddset(&sa.sa_mask, s);  // invariant 2
  sigaction(sig, &sa, nullptr);
}

void DrainPipe() {
  const int fd = g_pipe_read.load();
  if (fd < 0) return;
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {}
}

}  // namespace

ExitStepId AddExitStep(std::function<void()> step) {
  Chain& chain = TheChain();
  bool first = false;
  ExitStepId id = 0;
  {
    std::lock_guard<std::mutex> lock(chain.mu);
    id = chain.next_id++;
    chain.steps.push_back(Step{id, std::move(step)});
    first = !chain.atexit_registered;
    chain.atexit_registered = true;
  }
  if (first) std::atexit(RunExitChain);
  return id;
}

bool RemoveExitStep(ExitStepId id) {
  Chain& chain = TheChain();
  std::lock_guard<std::mutex> lock(chain.mu);
  for (auto it = chain.steps.begin(); it != chain.steps.end(); ++it) {
    if (it->id == id) {
      chain.steps.erase(it);
      return true;
    }
  }
  return false;
}

void RunExitChain() {
  if (g_running.exchange(true)) return;
  Chain& chain = TheChain();
  for (;;) {
    std::function<void()> run;
    {
      std::lock_guard<std::mutex> lock(chain.mu);
      if (chain.steps.empty()) break;
      run = std::move(chain.steps.back().run);
      chain.steps.pop_back();  // invariant 3
    }
    try {
      run();
    } catch (...) {
      // One failing step must not keep the others from running.
    }
  }
  g_running = false;
}

void InstallExitSignals() {
  if (g_signals_installed.exchange(true)) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_pipe_read = fds[0];
    g_pipe_write = fds[1];
  }
  // Without the pipe the signals still work: poll() returns EINTR for them.
  for (int sig : kExitSignals) {
    if (HasDefaultAction(sig)) InstallHandler(sig);
  }
}

int ExitSignalFd() { return g_pipe_read.load(); }

int PendingExitSignal() { return g_pending; }

void ExitIfSignalled() {
  const int sig = g_pending;
  if (sig == 0) return;
  DrainPipe();  // pollers inside a running chain must not spin on it
  if (g_running.load() || g_deferrals > 0) return;
  RunExitChain();
  if (sig > 0 && sig < 65 && g_exit_code[sig] > 0) {
    std::fflush(nullptr);
    _exit(g_exit_code[sig] - 1);
  }
  EndBySignal(sig);
}

void SetSignalExitCode(int sig, int code) {
  if (sig > 0 && sig < 65) g_exit_code[sig] = code < 0 ? 0 : code + 1;
}

void OnExitSignalFd() {
  DrainPipe();
  ExitIfSignalled();
}

ExitDeferral::ExitDeferral() { ++g_deferrals; }

ExitDeferral::~ExitDeferral() {
  if (--g_deferrals == 0) ExitIfSignalled();
}

void AddExitAtOnceAction(ExitAtOnceAction action) {
  for (auto& slot : g_at_once) {
    ExitAtOnceAction expected = nullptr;
    if (slot.load() == action) return;
    if (slot.compare_exchange_strong(expected, action)) return;
    if (expected == action) return;
  }
}

}  // namespace calvora
