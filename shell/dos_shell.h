// The command interpreter behind cmDosShell: $COMSPEC when set, else
// $SHELL, else /bin/sh, started with no arguments (never through a command
// line built from text) on the terminal the application has handed back.
// Ctrl+C and Ctrl+\ belong to the interpreter while it runs: the planner
// ignores them until it ends, as a program waiting for a child does.
#pragma once
#include <string>

namespace calvora::shell {

inline constexpr const char* kDosShellBanner = "Type EXIT to return...";

// The program the shell command starts.
std::string CommandInterpreter();
// Runs it and waits for it. Returns its exit status (-1 when it could not be
// started; the status is not looked at by the application).
int RunCommandInterpreter();

}  // namespace calvora::shell
