// Reads arbitrary bytes as a stored printer definition (a CALVSET.REZ
// object): a stream status or a definition, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/printer_definition_kind.h"
#include "tui/objstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static calvora::tui::StreamRegistry registry = [] {
    calvora::tui::StreamRegistry r;
    calvora::shell::RegisterPrinterDefinitionKind(r);
    return r;
  }();
  calvora::tui::MemoryStream m(std::vector<uint8_t>(data, data + size));
  calvora::tui::ObjStream s(m, registry);
  auto obj = s.readObject<calvora::tui::Object>();
  if (auto* p = dynamic_cast<calvora::shell::PrinterDefinitionObject*>(obj.get())) {
    (void)p->definition.PrinterName();
    (void)p->definition.PaperWidth();
  }
  return 0;
}
