// The printer definitions of CALVSET.REZ, one per printer model, keyed by
// model name; their control codes are those of the printers' own command
// sets (PCL for the laser and ink-jet printers, ESC/P for the 9- and 24-pin
// dot-matrix printers, the Proprinter's set for the IBM ones).
#pragma once
#include <string>
#include <vector>

#include "reports/printer_definition.h"
#include "tui/stream_registry.h"

namespace calvora::resources {

std::vector<PrinterDefinition> PrinterModels();

// Writes CALVSET.REZ at path (through a temporary file renamed over it).
// Returns 0, or the stream status with a message in *error.
int WriteSetupRez(const std::string& path, const tui::StreamRegistry& registry, std::string* error);

}  // namespace calvora::resources
