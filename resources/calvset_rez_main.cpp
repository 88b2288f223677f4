// calvset-rez OUTPUT
// Builds the printer setup's resource file CALVSET.REZ at OUTPUT: one
// printer definition (kind 344) per printer model, keyed by its name. The
// bytes are a function of the program alone. Exit code 0, or 1 with the
// reason on stderr; on failure OUTPUT is left as it was.
#include <iostream>
#include <string>

#include "resources/printer_models.h"
#include "shell/printer_definition_kind.h"
#include "tui/stream_registry.h"

int main(int argc, char** argv) {
  const char* usage =
      "usage: calvset-rez OUTPUT\n"
      "Writes the printer setup's list of printer definitions to OUTPUT.\n";
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << usage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << usage;
    return 1;
  }
  calvora::tui::StreamRegistry registry;
  calvora::shell::RegisterPrinterDefinitionKind(registry);
  std::string error;
  if (calvora::resources::WriteSetupRez(argv[1], registry, &error) != 0) {
    std::cerr << "calvset-rez: " << error << "\n";
    return 1;
  }
  return 0;
}
