// A fault found in an input file: the 1-based line it begins on (0 when it
// concerns the whole file) and what is wrong, as one sentence.
#pragma once
#include <string>

namespace calvora::interchange {

struct InputFault {
  size_t line = 0;
  std::string text;
};

}  // namespace calvora::interchange
