#include "tui/draw_buffer.h"

#include "tui/char_case.h"

namespace calvora::tui {

void DrawBuffer::moveChar(int at, uint8_t ch, uint8_t attr, int count) {
  for (int i = at; i < at + count && i < width(); ++i) {
    if (i < 0) continue;
    if (ch) cells_[i].ch = ch;
    if (attr) cells_[i].attr = attr;
  }
}

int DrawBuffer::moveStr(int at, std::string_view text, uint8_t attr) {
  int n = 0;
  for (unsigned char c : text) {
    int i = at + n;
    if (i >= width()) break;
    if (i >= 0) {
      cells_[i].ch = c;
      if (attr) cells_[i].attr = attr;
    }
    ++n;
  }
  return n;
}

int DrawBuffer::moveCStr(int at, std::string_view text, uint16_t attrs) {
  int n = 0;
  bool high = false;
  for (unsigned char c : text) {
    if (c == '~') {
      high = !high;
      continue;
    }
    int i = at + n;
    if (i >= width()) break;
    if (i >= 0) {
      cells_[i].ch = c;
      uint8_t a = static_cast<uint8_t>(high ? (attrs >> 8) : (attrs & 0xFF));
      if (a) cells_[i].attr = a;
    }
    ++n;
  }
  return n;
}

void DrawBuffer::moveBuf(int at, const Cell* src, int count) {
  for (int k = 0; k < count; ++k) {
    int i = at + k;
    if (i >= 0 && i < width()) cells_[i] = src[k];
  }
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
  if (p == std::string_view::npos || p + 1 >= text.size() || text[p + 1] == '~') return 0;
  return upperCase(static_cast<uint8_t>(text[p + 1]));
}

}  // namespace calvora::tui
