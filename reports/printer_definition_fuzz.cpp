// Loads arbitrary bytes as a printer definition; a loaded one must store back
// unchanged and give a line width in range in every state.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "reports/printer_definition.h"
#include "reports/report_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  PrinterDefinition d;
  if (d.Load(std::span(data, size)) != PrinterDefinitionError::None) return 0;
  if (!std::equal(d.bytes().begin(), d.bytes().end(), data)) abort();
  StringSink sink;
  ReportOutput out(d, true, sink);
  out.StartReport();
  out.TitleBlock("Title");
  for (int step = 0; step < 3; ++step) {
    if (step == 0) out.Compressed();
    if (step == 1) out.Landscape();
    if (step == 2) out.EightLines();
    int w = out.LineWidth();
    if (w < 0 || w > 255) abort();
    if (out.Centred("x").size() > 255) abort();
  }
  return 0;
}
