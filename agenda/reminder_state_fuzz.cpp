// Any bytes as CALVORA.RMD: read without a crash, and what is written back
// reads as the same state.
#include <cstdint>
#include <string>

#include "agenda/reminder_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  ReminderState s;
  s.Parse(std::string(reinterpret_cast<const char*>(data), size));
  const std::string once = s.Format(NoDate);
  ReminderState again;
  again.Parse(once);
  if (again.Format(NoDate) != once) __builtin_trap();
  return 0;
}
