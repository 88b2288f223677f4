/*
 * Starts real programs, mostly small shell scripts, and checks what they report about their own
 * surroundings. The scripts write to a pipe or a pseudo-terminal; the test drops its own copy of
 * the writing end after the spawn, reads until the end, and only then waits for the child. Failed
 * starts are checked by their error text and by the absence of a child to wait for.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/pty.h"
#include "platform/temp_dir.h"

namespace calvora {
namespace {

// What a child wrote to the pipe it was given as standard output.
std::string Output(SpawnOptions o, int* status) {
  int out[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  o.stdoutFd = out[1];
  pid_t pid = -1;
  std::string error;
  EXPECT_TRUE(SpawnProcess(o, &pid, &error)) << error;
  ::close(out[1]);
  std::string text;
  char buf[256];
  // Read to the end before waiting: a child that filled the pipe would block, and a wait placed
  // first would never return.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  EXPECT_TRUE(WaitProcess(pid, status));
  return text;
}

TEST(SpawnProcess, ArgumentsEnvironmentAndOwnNameReachTheProgram) {
  SpawnOptions o;
  // With sh -c, the words after the script become $0 and $1, hence "zero" and "one".
  o.argv = {"/bin/sh", "-c", "echo \"$0|$1|$CALVORA_SPAWN_TEST\"; exit 3", "zero", "one"};
  o.env = {"CALVORA_SPAWN_TEST=set"};
  int status = 0;
  EXPECT_EQ(Output(o, &status), "zero|one|set\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ProcessStatusText(status), "exit code 3");
  // Looked up in PATH, under a name of its own, the variable replaced.
  ::setenv("CALVORA_SPAWN_TEST", "ours", 1);
  // No words follow the script this time, so $0 is the name the shell was started under, which
  // argv0 sets.
  o.argv = {"sh", "-c", "echo \"$0 $CALVORA_SPAWN_TEST\""};
  o.searchPath = true;
  o.argv0 = "-sh";
  o.env = {"CALVORA_SPAWN_TEST=theirs"};
  EXPECT_EQ(Output(o, &status), "-sh theirs\n");
  ::unsetenv("CALVORA_SPAWN_TEST");
}

TEST(SpawnProcess, AProgramThatCannotStartIsAnErrorNamingIt) {
  const struct {
    std::vector<std::string> argv;
    bool search;
  } cases[] = {
      {{"/nonexistent/program"}, false}, {{"no-such-program-anywhere"}, true}, {{"/etc/passwd"}, false}};
  for (const auto& c : cases) {
    SpawnOptions o;
    o.argv = c.argv;
    o.searchPath = c.search;
    pid_t pid = -1;
    std::string error;
    EXPECT_FALSE(SpawnProcess(o, &pid, &error)) << c.argv[0];
    // Only the prefix is compared; the rest is the system's text for the errno.
    EXPECT_EQ(error.rfind("cannot start " + c.argv[0] + ": ", 0), 0u) << error;
    // With no children at all waitpid gives -1; a running child would give 0 and an unreaped one
    // its pid.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind";
  }
  SpawnOptions named;
  named.argv = {"/nonexistent/lp"};
  named.argv0 = "lp";
  pid_t pid = -1;
  std::string error;
  EXPECT_FALSE(SpawnProcess(named, &pid, &error));
  EXPECT_EQ(error.rfind("cannot start lp: ", 0), 0u) << error;
}

// Output thrown away, other descriptors closed, ignored signals made default.
TEST(SpawnProcess, NullOutputClosedDescriptorsAndDefaultSignals) {
  TempDir dir;
  // Opened without O_CLOEXEC, so an exec alone would leave it open and only closeOthers can
  // explain "closed".
  const int kept = ::open(dir.path().c_str(), O_RDONLY);  // inheritable
  ASSERT_GE(kept, 3);
  ::signal(SIGINT, SIG_IGN);
  // SIGINT is ignored at this point and would stay so across the exec; defaultSignals, on by
  // default, undoes it in the child.
  SpawnOptions o;
  // Standard output is discarded, so the script reports its findings on standard error.
  o.argv = {"/bin/sh", "-c",
            "test -e /proc/self/fd/" + std::to_string(kept) +
                " && echo open >&2 || echo closed >&2; "
                "grep SigIgn /proc/self/status >&2; echo to-null"};
  o.nullOutput = true;
  o.closeOthers = true;
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  o.stderrFd = err[1];
  pid_t pid = -1;
  ASSERT_TRUE(SpawnProcess(o, &pid, nullptr));
  ::close(err[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(err[0]);
  int status = 0;
  ASSERT_TRUE(WaitProcess(pid, &status));
  ::signal(SIGINT, SIG_DFL);
  ::close(kept);
  EXPECT_EQ(text.rfind("closed\n", 0), 0u) << text;
  // The mask has one bit per ignored signal; SIGINT, number 2, would show as a final 2.
  EXPECT_NE(text.find("SigIgn:\t0000000000000000"), std::string::npos) << text;
  EXPECT_EQ(text.find("to-null"), std::string::npos);
}

// On a pseudo-terminal of its own: a new session with it as the controlling
// terminal and its size.
TEST(SpawnProcess, OnAPseudoTerminalOfItsOwn) {
  PtyPair pty;
  std::string error;
  ASSERT_TRUE(OpenPty(nullptr, 30, 100, &pty, &error)) << error;
  SpawnOptions o;
  // The shell leads its session exactly when its session id equals its own pid.
  o.argv = {"/bin/sh", "-c", "stty size; test $$ = \"$(ps -o sid= -p $$ | tr -d ' ')\" && echo leader"};
  o.terminal = pty.slave;
  o.closeOthers = true;
  pid_t pid = -1;
  ASSERT_TRUE(SpawnProcess(o, &pid, &error)) << error;
  ::close(pty.slave);
  // Marks the slave as closed, so ClosePty does not close that number a second time.
  pty.slave = -1;
  std::string text;
  char buf[256];
  // With our slave closed, the read stops succeeding once the child's copies are gone too, which
  // ends the loop.
  for (ssize_t n; (n = ::read(pty.master, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  int status = 0;
  ASSERT_TRUE(WaitProcess(pid, &status));
  EXPECT_NE(text.find("30 100"), std::string::npos) << text;
  EXPECT_NE(text.find("leader"), std::string::npos) << text;
  int rows = 0, cols = 0;
  // The size belongs to the pair, so it can be set and read through the master with the slave
  // closed.
  EXPECT_TRUE(SetWindowSize(pty.master, 40, 120));
  EXPECT_TRUE(WindowSize(pty.master, &rows, &cols));
  EXPECT_EQ(rows, 40);
  EXPECT_EQ(cols, 120);
  ClosePty(pty);
  EXPECT_EQ(pty.master, -1);
}

}  // namespace
}  // namespace calvora
