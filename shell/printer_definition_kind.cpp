/*
 * Gives printer definitions a stream form of raw fixed-size bytes. Reading validates them through
 * Load, so damaged content becomes a stream error.
 */
#include "shell/printer_definition_kind.h"

#include <vector>

#include "tui/objstream.h"

namespace calvora::shell {

namespace {

void LoadDefinition(tui::ObjStream& s, PrinterDefinitionObject& p) {
  std::vector<uint8_t> bytes = s.bytes().readBytes(kPrinterDefinitionSize);
  // A short read has already set the stream's status; returning here keeps that cause instead of
  // replacing it with siBadValue.
  if (!s.ok()) return;
  if (p.definition.Load(bytes) != PrinterDefinitionError::None) {
    s.fail(tui::stError, tui::siBadValue);
  }
}

void StoreDefinition(tui::ObjStream& s, const PrinterDefinitionObject& p) {
  s.bytes().write(p.definition.bytes().data(), kPrinterDefinitionSize);
}

}  // namespace

void RegisterPrinterDefinitionKind(tui::StreamRegistry& registry) {
  registry.add<tui::Object, PrinterDefinitionObject>(kPrinterDefinitionKind, "PrinterDefinition",
                                                     LoadDefinition, StoreDefinition);
}

}  // namespace calvora::shell
