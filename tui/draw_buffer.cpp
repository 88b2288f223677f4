/*
 * Composes one row of character cells, clipping what is written to it. Runs of known length get
 * their visible columns from clipped before the loop; texts are walked byte by byte, skipping
 * columns left of 0 and stopping at the right edge. The '~' helpers need no buffer.
 */
#include "tui/draw_buffer.h"

#include <algorithm>
#include <cstddef>

#include "tui/char_case.h"

namespace calvora::tui {

namespace {

// Columns [first, last) of the line that a run of `count` from `at` covers;
// in 64 bits, so no `at` or `count` overflows.
struct Span {
  int first, last;
};
// For at -2, count 4 and width 4 the result is [0, 2). A start beyond the right edge would put
// last below first, so last is raised to first and the span is empty.
Span clipped(int at, int64_t count, int width) {
  int64_t from = std::max<int64_t>(at, 0);
  int64_t to = std::min<int64_t>(static_cast<int64_t>(at) + std::max<int64_t>(count, 0), width);
  return {static_cast<int>(from), static_cast<int>(std::max(from, to))};
}

}  // namespace

Cell& DrawBuffer::operator[](int i) {
  if (i >= 0 && i < width()) return cells_[static_cast<size_t>(i)];
  // Reset on each use, so a write lost here earlier is not read back.
  spare_ = Cell();
  return spare_;
}

const Cell& DrawBuffer::operator[](int i) const {
  static const Cell blank;
  return i >= 0 && i < width() ? cells_[static_cast<size_t>(i)] : blank;
}

void DrawBuffer::moveChar(int at, uint8_t ch, uint8_t attr, int count) {
  Span s = clipped(at, count, width());
  for (int i = s.first; i < s.last; ++i) {
    if (ch) cells_[i].ch = ch;
    if (attr) cells_[i].attr = attr;
  }
}

int DrawBuffer::moveStr(int at, std::string_view text, uint8_t attr) {
  int64_t n = 0;
  for (unsigned char c : text) {
    int64_t i = at + n;
    if (i >= width()) break;
    if (i >= 0) {
      cells_[static_cast<size_t>(i)].ch = c;
      if (attr) cells_[static_cast<size_t>(i)].attr = attr;
    }
    ++n;
  }
  // Characters left of column 0 count too: "abc" at -1 returns 3, which makes at + 3 the column
  // after the text.
  return static_cast<int>(n);
}

int DrawBuffer::moveCStr(int at, std::string_view text, uint16_t attrs) {
  int64_t n = 0;
  bool high = false;
  for (unsigned char c : text) {
    if (c == '~') {
      high = !high;
      continue;
    }
    int64_t i = at + n;
    if (i >= width()) break;
    if (i >= 0) {
      cells_[static_cast<size_t>(i)].ch = c;
      uint8_t a = static_cast<uint8_t>(high ? (attrs >> 8) : (attrs & 0xFF));
      if (a) cells_[static_cast<size_t>(i)].attr = a;
    }
    ++n;
  }
  return static_cast<int>(n);
}

void DrawBuffer::moveBuf(int at, const Cell* src, int count) {
  if (!src) return;
  Span s = clipped(at, count, width());
  // With at -1, column 0 takes src[1]. The index is 64-bit because i - INT_MIN overflows an int.
  for (int i = s.first; i < s.last; ++i) cells_[static_cast<size_t>(i)] = src[i - static_cast<int64_t>(at)];
}

void DrawBuffer::putAttribute(int at, uint8_t attr) {
  if (at >= 0 && at < width()) cells_[at].attr = attr;
}

void DrawBuffer::putChar(int at, uint8_t ch) {
  if (at >= 0 && at < width()) cells_[at].ch = ch;
}

int cstrLen(std::string_view text) {
  int n = 0;
  for (char c : text) n += c != '~';
  return n;
}

uint8_t hotKey(std::string_view text) {
  size_t p = text.find('~');
  // A closing '~' is not required: "~O" gives 'O', while "~~" and a lone final '~' give 0.
  if (p == std::string_view::npos || p + 1 >= text.size() || text[p + 1] == '~') return 0;
  return upperCase(static_cast<uint8_t>(text[p + 1]));
}

}  // namespace calvora::tui
