// The printer definition as a streamable object (kind 344): the stream form
// is the kind number followed by the definition's 504 bytes. CALVSET.REZ
// holds one per printer model; the planner registers the kind so that every
// file of the system reads with one registry.
#pragma once
#include "reports/printer_definition.h"
#include "shell/stream_numbers.h"
#include "tui/stream_object.h"
#include "tui/stream_registry.h"

namespace calvora::shell {

class PrinterDefinitionObject : public tui::Object {
 public:
  PrinterDefinition definition = PrinterDefinition::Defaults();
};

void RegisterPrinterDefinitionKind(tui::StreamRegistry& registry = tui::StreamRegistry::global());

}  // namespace calvora::shell
