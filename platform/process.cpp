/*
 * Starts a program by fork and exec and learns in the parent whether the exec worked. Arguments
 * and environment are built before the fork; the child then arranges its terminal, descriptors,
 * directory and signals in that order and execs. Both sides share a close-on-exec pipe: a failing
 * step in the child writes its errno there, which the parent turns into the error text.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace calvora {

namespace {

// What the child needs, made before the fork (no allocation after it).
struct Prepared {
  std::vector<std::string> args;
  std::vector<char*> argv;
  std::vector<std::string> envStrings;
  std::vector<char*> envp;
};

Prepared Prepare(const SpawnOptions& o) {
  Prepared p;
  p.args = o.argv;
  // Changes only the name the child sees; RunChild still execs options.argv[0].
  if (!o.argv0.empty() && !p.args.empty()) p.args[0] = o.argv0;
  for (std::string& a : p.args) p.argv.push_back(a.data());
  p.argv.push_back(nullptr);
  // Ours, with the given names replaced.
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    // An entry without '=' counts as a name as a whole. The '=' is part of the comparison below,
    // so for PATH the first 5 characters must be "PATH=", and a given PATHX=1 leaves our PATH
    // alone.
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& mine : o.env)
      replaced = replaced || mine.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) p.envStrings.push_back(entry);
  }
  for (const std::string& mine : o.env) p.envStrings.push_back(mine);
  // Pointers are taken only once envStrings is complete, since growing the vector could move the
  // strings they point into.
  for (std::string& e : p.envStrings) p.envp.push_back(e.data());
  p.envp.push_back(nullptr);
  return p;
}

// In the child: reports errno through `report` and ends.
[[noreturn]] void Fail(int report) {
  const int e = errno;
  (void)!::write(report, &e, sizeof e);
  ::_exit(127);
}

// An exec resets handlers by itself but keeps ignored signals ignored and the blocked mask as it
// was, so both are reset here.
void DefaultSignals() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGWINCH}) {
    ::sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Moves `fd` to `target` (0, 1 or 2), or reports the failure.
void Place(int fd, int target, int report) {
  // The copy dup2 makes is not close-on-exec, so it survives the exec even when `fd` itself does
  // not.
  if (fd >= 0 && fd != target && ::dup2(fd, target) < 0) Fail(report);
}

[[noreturn]] void RunChild(const SpawnOptions& o, Prepared& p, int report, int devNull) {
  if (o.terminal >= 0) {
    // setsid comes first because only a session leader can take a controlling terminal.
    if (::setsid() < 0 || ::ioctl(o.terminal, TIOCSCTTY, 0) != 0) Fail(report);
    for (int target : {0, 1, 2}) Place(o.terminal, target, report);
  }
  // Placed after the terminal, so a descriptor given explicitly wins over it for that one stream.
  Place(o.stdinFd, 0, report);
  Place(o.nullOutput ? devNull : o.stdoutFd, 1, report);
  Place(o.stderrFd, 2, report);
  if (o.closeOthers) {
    for (int fd = 3; fd < 1024; ++fd) {
      // The report pipe is spared because chdir and exec can still fail; a successful exec closes
      // it.
      if (fd != report) ::close(fd);
    }
  }
  // Done before the exec, so a relative program path is resolved from the new directory.
  if (!o.directory.empty() && ::chdir(o.directory.c_str()) != 0) Fail(report);
  if (o.defaultSignals) DefaultSignals();
  const char* program = o.argv[0].c_str();
  if (o.searchPath) {
    ::execvpe(program, p.argv.data(), p.envp.data());
  } else {
    ::execve(program, p.argv.data(), p.envp.data());
  }
  Fail(report);
}

}  // namespace

bool SpawnProcess(const SpawnOptions& options, pid_t* pid, std::string* error) {
  auto fail = [&](int e) {
    if (error) {
      const std::string name = !options.argv0.empty() ? options.argv0
                               : options.argv.empty() ? std::string("a program")
                                                      : options.argv[0];
      *error = "cannot start " + name + ": " + std::strerror(e);
    }
    return false;
  };
  if (options.argv.empty()) return fail(EINVAL);
  Prepared p = Prepare(options);
  const int devNull = options.nullOutput ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  if (options.nullOutput && devNull < 0) return fail(errno);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int e = errno;
    if (devNull >= 0) ::close(devNull);
    return fail(e);
  }
  const pid_t child = ::fork();
  if (child == 0) RunChild(options, p, report[1], devNull);
  // Kept before the closes can change errno. The parent's write end must go too, or the read below
  // would never see the end of the pipe.
  const int forkError = errno;
  ::close(report[1]);
  if (devNull >= 0) ::close(devNull);
  if (child < 0) {
    ::close(report[0]);
    return fail(forkError);
  }
  // The pipe closes at the exec: nothing read means the program runs.
  int e = 0;
  ssize_t n;
  do n = ::read(report[0], &e, sizeof e);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  // A missing program gives ENOENT: the child writes that int, the parent reads all of it, reaps
  // the child so no zombie stays, and returns the error instead of a pid.
  if (n == static_cast<ssize_t>(sizeof e)) {
    int status = 0;
    WaitProcess(child, &status);
    return fail(e);
  }
  *pid = child;
  return true;
}

bool WaitProcess(pid_t pid, int* status) {
  for (;;) {
    if (::waitpid(pid, status, 0) == pid) return true;
    if (errno != EINTR) return false;
  }
}

// False both while the child runs (waitpid gives 0) and on an error (-1). A true answer has reaped
// the child, so the pid must not be waited for again.
bool ProcessEnded(pid_t pid, int* status) { return ::waitpid(pid, status, WNOHANG) == pid; }

std::string ProcessStatusText(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace calvora
