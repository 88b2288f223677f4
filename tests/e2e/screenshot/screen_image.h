// A picture of a virtual terminal's screen: every cell in its PC colours
// (the 16 VGA colours of the cell's PC attribute), its glyph from the font,
// block elements and the single and double box-drawing lines drawn to fill
// the cell so that frames join, the cursor as an underline when shown.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/e2e/screenshot/cell_font.h"
#include "tests/e2e/virtual_terminal.h"

namespace calvora::e2e {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top first
  // The colour at (x, y) as 0xRRGGBB.
  uint32_t at(int x, int y) const;
};

// The 16 VGA colours, 0xRRGGBB.
uint32_t VgaColour(int index);

RgbImage RenderScreen(const VirtualTerminal& vt, CellFont& font);

}  // namespace calvora::e2e
