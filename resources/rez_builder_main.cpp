// calvora-rez OUTPUT
// Builds the planner's resource file CALVORA.REZ at OUTPUT. The bytes are
// a function of the program alone (no time stamps, no addresses, nothing
// of the directory it runs in). Exit code 0, or 1 with the reason on
// stderr; on failure OUTPUT is left as it was.
#include <iostream>
#include <string>

#include "resources/rez_contents.h"
#include "startup/planner_start.h"
#include "tui/stream_registry.h"

int main(int argc, char** argv) {
  const char* usage =
      "usage: calvora-rez OUTPUT\n"
      "Writes the planner's resource file (menu bar, status line, dialogs,\n"
      "record windows, report dialogs) to OUTPUT.\n";
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << usage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << usage;
    return 1;
  }
  calvora::tui::StreamRegistry registry;
  calvora::RegisterPlannerStreams(registry);
  std::string error;
  if (calvora::resources::WriteRez(argv[1], registry, &error) != 0) {
    std::cerr << "calvora-rez: " << error << "\n";
    return 1;
  }
  return 0;
}
