// The printer setup's start: the command line, finding the planner and its
// configuration block, the resource files, the screen and the run.
//
// Lines on standard output before the screen opens, each ending the program
// with exit code 1 when it reports a failure:
//   "calvset: Made <copy>. <what PATH starts>"  (after the personal copy
//                               was offered and made, personal_copy.h)
//   "Locating calvora..."
//   "calvora not found"
//   "Unable to open <path>"    (and, for a file that may only be read, a
//                               sentence that says what to do)
//   "Finding identification strings..."
//   "ID string (Printer Codes   ) not found"
//   "Error reading from <path>"
//   "Error in stream: Code = <status> Info = <info>"  (CALVORA.REZ or
//                               CALVSET.REZ missing or damaged)
// After the run the file gets its time-stamp rule and the program ends
// with 0.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "setup/setup_app.h"
#include "tui/stream_registry.h"

namespace calvora::setup {

inline constexpr const char* kSetupRezName = "CALVSET.REZ";

// The screen switch: from every parameter that begins with "/" or "-" (but
// not "--"), in capitals, the first of B, V, M, C found in that order.
enum class ScreenSwitch : uint8_t { None, BlackWhite, ManyLines, Monochrome, Colour };

struct SetupArgs {
  ScreenSwitch screen = ScreenSwitch::None;
  bool help = false;     // --help
  bool version = false;  // --version
  std::string unknown;   // an unknown long option
};

SetupArgs ReadSetupArgs(const std::vector<std::string>& args);

// Start-up steps 1 to 6: finds the planner (`chosen` when not empty),
// opens it in `file`, finds the block and reads its body into `target`.
// Returns 0, or 1 after the line that says why.
int LocateTarget(const std::string& ownDirectory, const std::string& pathVariable, PatchFile& file,
                 SetupTarget& target, std::ostream& out, const std::string& chosen = "");

// The kinds the setup's resource files hold: the framework's views, the time
// input line, the printer definition.
void RegisterSetupStreams(tui::StreamRegistry& registry = tui::StreamRegistry::global());

// The whole program; args without the program name.
int RunSetup(std::vector<std::string> args, std::ostream& out, std::ostream& err);

}  // namespace calvora::setup
