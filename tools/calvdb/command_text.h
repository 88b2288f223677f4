// What every calvdb command shares: its exit codes, and how a text from the
// command line is shown in a message.
#pragma once
#include <string>

namespace calvora {

// Exit codes of the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a fault found, or the command failed
inline constexpr int kExitUsage = 2;

// A text from the command line as it may be shown: control bytes, bytes
// above 126 and the backslash escaped (\xNN, \\), so that no escape sequence
// reaches the terminal.
std::string Shown(const std::string& text);

}  // namespace calvora
