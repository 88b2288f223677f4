// The CSV reader on any bytes: records and quoted fields, then the header
// and the cells of the table it names (dates, times, amounts, categories).
// Input: the file's bytes.
#include <cstdint>
#include <string_view>

#include "interchange/input_fault.h"

#include "interchange/csv_tables.h"
#include "interchange/planner_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora::interchange;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  SetInputLineLimit(1024);  // the limit's paths within the fuzzer's input sizes
  if (FirstNonUtf8Line(text) != 0) return 0;
  LooksLikeCsvHeader(text);
  CsvContent content;
  std::vector<InputFault> faults;
  ReadCsvTable(text, content, faults);
  return 0;
}
