// A whole screen of the harness (every cell and the cursor), taken to be
// compared after a pop-up: the hosted program's screen must come back cell
// for cell.
#pragma once
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace calvora::e2e {

struct Snapshot {
  std::vector<ScreenCell> cells;
  CursorInfo cursor;
};

inline Snapshot Take(const PtySession& s) {
  Snapshot shot;
  for (int y = 0; y < s.screen().height(); ++y) {
    for (int x = 0; x < s.screen().width(); ++x) shot.cells.push_back(s.cell(x, y));
  }
  shot.cursor = s.cursor();
  return shot;
}

// "" when equal, else where they first differ.
inline std::string Difference(const Snapshot& a, const Snapshot& b, int width) {
  for (size_t i = 0; i < a.cells.size() && i < b.cells.size(); ++i) {
    const ScreenCell& p = a.cells[i];
    const ScreenCell& q = b.cells[i];
    if (p.ch != q.ch || p.fg != q.fg || p.bg != q.bg || p.bold != q.bold || p.underline != q.underline ||
        p.reverse != q.reverse || p.blink != q.blink) {
      return "cell " + std::to_string(i % width) + "," + std::to_string(i / width);
    }
  }
  if (a.cursor.x != b.cursor.x || a.cursor.y != b.cursor.y) return "cursor position";
  if (a.cursor.visible != b.cursor.visible) return "cursor visibility";
  return "";
}

}  // namespace calvora::e2e
