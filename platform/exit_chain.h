// The program's chain of exit steps: what must happen at every end — normal
// return, exit(), and SIGHUP, SIGTERM or SIGINT — so that open tables are
// closed and the terminal is given back.
//
// Steps run once each, newest first. The signals are only recorded by their
// handler; the program acts on them at safe points (ExitIfSignalled), where
// its data is consistent, and the event loop wakes for them on ExitSignalFd().
#pragma once
#include <functional>

namespace calvora {

using ExitStepId = int;

// Adds a step to the chain and returns its id (> 0). The first call also
// registers RunExitChain with atexit.
ExitStepId AddExitStep(std::function<void()> step);
// Takes a step out before it has run. False when it is not in the chain
// (unknown, already run or running).
bool RemoveExitStep(ExitStepId id);
// Runs every step in the chain, newest first, each once; a step that throws
// does not stop the others. A call while the chain runs, or a second call,
// does nothing (steps added since run at the next call).
void RunExitChain();

// Routes SIGHUP, SIGTERM and SIGINT to the chain: a signal that is ignored or
// already has a handler is left alone. Safe to call more than once.
void InstallExitSignals();
// Read end of the pipe that becomes readable when an exit signal arrives
// (-1 before InstallExitSignals). Only for polling: when it is readable, call
// OnExitSignalFd().
int ExitSignalFd();
// Empties that pipe, then acts as ExitIfSignalled. (A byte may come without a
// signal of ours: a forked child's handler writes to the same pipe.)
void OnExitSignalFd();
// The exit signal waiting for a safe point, or 0.
int PendingExitSignal();
// A safe point: when an exit signal is pending, runs the chain and ends the
// process by that signal (its default action), so the parent sees it killed by
// it. Returns at once when nothing is pending, the chain is already running
// or an ExitDeferral is alive.
void ExitIfSignalled();
// After the chain has run for `sig` at a safe point, the process exits with
// `code` instead of being ended by the signal (-1: by the signal again). For
// a program whose normal end that signal is (a terminal host's hang-up).
void SetSignalExitCode(int sig, int code);

// Holds off the safe points while alive: for a compound operation whose inner
// safe points are not consistent points of the whole (a table half rebuilt).
// The outermost one acts on a pending exit signal when it goes. Nests.
class ExitDeferral {
 public:
  ExitDeferral();
  ~ExitDeferral();
  ExitDeferral(const ExitDeferral&) = delete;
  ExitDeferral& operator=(const ExitDeferral&) = delete;
};

// An async-signal-safe action run when a repeated signal ends the process at
// once, without the chain (restoring the terminal). At most 4; adding the
// same action twice adds it once.
using ExitAtOnceAction = void (*)() noexcept;
void AddExitAtOnceAction(ExitAtOnceAction action);

}  // namespace calvora
