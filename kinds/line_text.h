// The last step of every list line: the assembled text cut to the width the
// list asks for. Columns are padded, never cut, before that, so a long text
// pushes the later columns right and whatever passes the width is lost.
#pragma once
#include <string>

namespace calvora::kinds {

inline std::string CutLine(std::string line, int width) {
  size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (line.size() > w) line.resize(w);
  return line;
}

}  // namespace calvora::kinds
