// A line of cells that a view composes before writing it with writeLine.
// Texts are CP437 bytes. In "control" texts a '~' toggles between the
// normal and the highlight attribute (shortcut letters).
//
// Every write is bounds-checked: what falls outside the line is dropped, so
// a view of any size (even 0 wide, from damaged bytes) draws safely.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <cstddef>  // before cell_buffer.h, which uses size_t
#include "platform/terminal/cell_buffer.h"

namespace calvora::tui {

class DrawBuffer {
 public:
  explicit DrawBuffer(int width = 256) : cells_(width > 0 ? width : 0) {}

  int width() const { return static_cast<int>(cells_.size()); }
  const Cell* data() const { return cells_.data(); }
  // Out of range: a spare cell, so writes through it are lost and reads
  // see a blank.
  Cell& operator[](int i);
  const Cell& operator[](int i) const;

  // Each writes from column `at` and stops at the buffer's end. attr 0 keeps
  // the attribute already there; ch 0 keeps the character.
  void moveChar(int at, uint8_t ch, uint8_t attr, int count);
  // Returns the number of columns written.
  int moveStr(int at, std::string_view text, uint8_t attr);
  // '~' toggles attributes (low byte normal, high byte highlight).
  int moveCStr(int at, std::string_view text, uint16_t attrs);
  void moveBuf(int at, const Cell* src, int count);
  void putAttribute(int at, uint8_t attr);
  void putChar(int at, uint8_t ch);

 private:
  std::vector<Cell> cells_;
  Cell spare_;
};

// Length of a control text as shown (without the '~' marks).
int cstrLen(std::string_view text);
// The shortcut letter of a control text (the first character between '~'),
// upper-cased; 0 when none.
uint8_t hotKey(std::string_view text);

}  // namespace calvora::tui
