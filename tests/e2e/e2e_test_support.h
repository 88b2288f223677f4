// Helpers for end-to-end tests written with GoogleTest.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/e2e/pty_session.h"

// Declares `var` as the path of built program `name`, or skips the test when it
// is not built. Use it in the test body or in SetUp(): a skip inside a helper
// function only leaves that function, and the test would go on.
#define CALVORA_E2E_PROGRAM_OR_SKIP(var, name)               \
  const std::string var = ::calvora::e2e::ProgramPath(name); \
  if (var.empty()) GTEST_SKIP() << name << " is not built"

namespace calvora::e2e {

// A fixture that starts one program in SetUp() and skips the test when the
// program is not built. Derive, and override program(), args() or options().
class ProgramTest : public testing::Test {
 protected:
  virtual std::string program() const = 0;
  virtual std::vector<std::string> args() const { return {}; }
  virtual SessionOptions options() const { return {}; }
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, program());
    std::string error;
    ASSERT_TRUE(session.start(path, args(), options(), &error)) << error;
  }
  PtySession session;
};

// What a shell command printed (standard output and error) and its exit
// code (-1 when it did not exit normally).
struct CommandRun {
  int code = -1;
  std::string out;
};

// Runs `command` through the shell in directory `dir` (a test's own
// temporary directory and built programs: no outside text reaches it).
inline CommandRun RunIn(const std::string& dir, const std::string& command) {
  CommandRun r;
  const std::string cmd = "cd '" + dir + "' && " + command + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Starts the planner without a switch in `s` and takes it resident over the
// shell of `o` (answers "Go Resident" with Enter, waits for the prompt "$ ").
// Call it inside ASSERT_NO_FATAL_FAILURE.
inline void StartResident(std::unique_ptr<PtySession>& s, const std::string& planner, const SessionOptions& o) {
  std::string error;
  s = std::make_unique<PtySession>();
  ASSERT_TRUE(s->start(planner, {}, o, &error)) << error;
  ASSERT_TRUE(s->waitForText("Go Resident")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForText("$ ")) << s->text();
  ASSERT_TRUE(s->waitStable());
}

// The shell line that runs `command` and then says `marker`, quoted so that
// the typed line does not show it. After a full-screen program, type at the
// shell only once `marker` shows: the screen the program restores when it
// leaves (the prompt it was started from) shows before it has given the
// terminal back, and a line typed while its keyboard mode is still raw does
// not end in a newline for the shell.
inline std::string ThenSay(const std::string& command, const std::string& marker) {
  return command + "; echo '" + marker.substr(0, 1) + "''" + marker.substr(1) + "'";
}

// Types `line` and Enter into the hosted shell and waits until `shows` is on
// the screen and the screen is still.
inline void RunInShell(PtySession& s, const std::string& line, const std::string& shows) {
  s.type(line);
  ASSERT_TRUE(s.press("Enter"));
  ASSERT_TRUE(s.waitForText(shows)) << s.text();
  ASSERT_TRUE(s.waitStable());
}

}  // namespace calvora::e2e
