// The planner's command line: switch letters into the start flags, and the
// long options of this platform (--help, --version, --config). Every
// parameter is read before anything is acted on.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace calvora {

enum class LongOption : uint8_t { None, Help, Version, Config, Unknown };

struct CommandLine {
  uint8_t flags = 0;
  // The first unknown long option if there is one, else the first known one.
  LongOption option = LongOption::None;
  std::string option_text;  // as given, for the message about an unknown one
};

// Reads `params` (the program name excluded) starting from `flags`.
CommandLine ReadCommandLine(const std::vector<std::string>& params, uint8_t flags);

// Carries out a long option: writes its text to `out`. Returns the exit code
// (0 for the known options, 1 for an unknown one).
int RunLongOption(const CommandLine& line, std::ostream& out);

std::string UsageText();
std::string VersionText();

}  // namespace calvora
