/*
 * Holds the process-wide line limit and words the fault that quotes it; setting 0 restores the
 * default.
 */
#include "interchange/input_fault.h"

namespace calvora::interchange {
namespace {

size_t line_limit = kDefaultLineLimit;

}  // namespace

size_t InputLineLimit() { return line_limit; }

void SetInputLineLimit(size_t bytes) { line_limit = bytes == 0 ? kDefaultLineLimit : bytes; }

std::string LineTooLongText(const char* what) {
  std::string bytes = std::to_string(line_limit) + " bytes";
  // Only whole MiB are shown as such: 2097152 gives "2 MiB (2097152 bytes)", 1000 just "1000
  // bytes".
  if (line_limit % (size_t{1} << 20) == 0) {
    return std::string("a ") + what + " longer than " + std::to_string(line_limit >> 20) + " MiB (" + bytes + ")";
  }
  return std::string("a ") + what + " longer than " + bytes;
}

}  // namespace calvora::interchange
