// The iCalendar reader on any bytes: the UTF-8 check, the content-line check,
// libical's parse and the expansion of recurrence rules within a two-year
// window. Input: the file's bytes.
#include <cstdint>
#include <string_view>

#include "interchange/input_fault.h"

#include "interchange/ical_reader.h"
#include "interchange/planner_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  using namespace calvora::interchange;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  SetInputLineLimit(1024);  // the limit's paths within the fuzzer's input sizes
  if (FirstNonUtf8Line(text) != 0) return 0;
  CalendarWindow window;
  window.from = DayNumberOf(1, 1, 2025);
  window.to = DayNumberOf(31, 12, 2026);
  CalendarContent content;
  std::vector<InputFault> faults;
  ReadICalendar(text, window, content, faults);
  return 0;
}
