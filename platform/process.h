// Starting and waiting for other programs: the command shell, the print
// spooler and the shell a resident copy hosts all start theirs here.
//
// Between fork and exec the child calls only async-signal-safe functions:
// everything it needs (arguments, environment, descriptors) is made ready
// before the fork, so a program with threads may start one safely. A
// program that cannot be started is an error of SpawnProcess (its errno
// comes back through a close-on-exec pipe), not an exit code to decode.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace calvora {

struct SpawnOptions {
  // argv[0] is the program: a path, or a name looked up in PATH with
  // `searchPath`. The child is given argv0 as its own name when set.
  std::vector<std::string> argv;
  bool searchPath = false;
  std::string argv0;
  // "NAME=value" set in the child on top of our environment.
  std::vector<std::string> env;
  // Descriptors made the child's 0, 1 and 2 (-1: ours are inherited);
  // `nullOutput` sends its standard output to /dev/null.
  int stdinFd = -1, stdoutFd = -1, stderrFd = -1;
  bool nullOutput = false;
  // A session of its own with `terminal` (a pseudo-terminal's slave) as its
  // controlling terminal and its 0, 1 and 2.
  int terminal = -1;
  // Every other descriptor above 2 is closed in the child.
  bool closeOthers = false;
  // The child's working directory ("": ours).
  std::string directory;
  // The interactive signals (SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU) and
  // SIGPIPE, SIGCHLD and SIGWINCH back to their default action, and no
  // signal blocked: as a program started from a shell finds them.
  bool defaultSignals = true;
};

// Starts the program. OUT: pid. False with the reason ("cannot start
// NAME: ...") in `error`.
bool SpawnProcess(const SpawnOptions& options, pid_t* pid, std::string* error);

// Waits for `pid` to end (interrupted waits are repeated). OUT: status as
// waitpid gives it. False when it cannot be waited for.
bool WaitProcess(pid_t pid, int* status);
// Without waiting: true once it ended (OUT: status).
bool ProcessEnded(pid_t pid, int* status);

// A status in words for messages: "exit code N" or "signal N".
std::string ProcessStatusText(int status);

}  // namespace calvora
