// A screen of cells: one CP437 character and one PC text attribute each
// (low nibble foreground, bits 4-6 background, bit 7 blink). The framework
// draws into it; the terminal shows it as a minimal diff.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace calvora {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class CellBuffer {
 public:
  CellBuffer() = default;
  CellBuffer(int width, int height) { resize(width, height); }

  void resize(int width, int height) {
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    cells_.assign(static_cast<size_t>(width_) * height_, Cell{});
  }
  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Precondition: contains(x, y).
  Cell& at(int x, int y) { return cells_[static_cast<size_t>(y) * width_ + x]; }
  const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
  void fill(Cell c) { cells_.assign(cells_.size(), c); }
  bool operator==(const CellBuffer&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace calvora
