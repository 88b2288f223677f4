// A fault found in an input file: the 1-based line it begins on (0 when it
// concerns the whole file) and what is wrong, as one sentence. Also the one
// limit on the length of a line (or a CSV field) of any input file: no
// longer text is held or handed to a library.
#pragma once
#include <cstddef>
#include <string>

namespace calvora::interchange {

struct InputFault {
  size_t line = 0;
  std::string text;
};

// The longest line, unfolded content line or field an input may hold, in
// bytes: 1 MiB, unless a test set another.
inline constexpr size_t kDefaultLineLimit = size_t{1} << 20;
size_t InputLineLimit();
void SetInputLineLimit(size_t bytes);
// The fault's words: "a line longer than 1 MiB (1048576 bytes)".
std::string LineTooLongText(const char* what = "line");

}  // namespace calvora::interchange
