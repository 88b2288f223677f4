#include "shell/dos_shell.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/process.h"

namespace calvora::shell {

namespace {

std::string FromEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

// A shell with job control takes the terminal for its own process group; one
// that ends without giving it back would leave the planner stopped at its
// next write. Taken back as shells do, with SIGTTOU held off meanwhile.
void TakeTerminalBack() {
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return;
  if (tcgetpgrp(tty) != getpgrp()) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old);
    tcsetpgrp(tty, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  close(tty);
}

}  // namespace

std::string CommandInterpreter() {
  std::string p = FromEnv("COMSPEC");
  if (p.empty()) p = FromEnv("SHELL");
  if (p.empty()) p = "/bin/sh";
  return p;
}

int RunCommandInterpreter() {
  const std::string program = CommandInterpreter();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int {};
  struct sigaction old_quit {};
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  SpawnOptions options;
  options.argv = {program};
  options.searchPath = true;
  pid_t child = -1;
  int status = -1;
  int ws = 0;
  if (SpawnProcess(options, &child, nullptr) && WaitProcess(child, &ws)) {
    status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  TakeTerminalBack();
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return status;
}

}  // namespace calvora::shell
