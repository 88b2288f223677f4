/*
 * Paints a terminal screen into an RGB image, one cell at a time. For each cell RenderScreen takes
 * a coverage mask, from DrawnGlyph for blocks and frames or else from the font's cache, and Mix
 * blends the cell's two colours by it. Both kinds of mask have the same size and row order, so the
 * pixel loop treats them alike. The font must be open beforehand, as its cell size sets the size
 * of the image.
 */
#include "tests/e2e/screenshot/screen_image.h"

#include <algorithm>
#include <array>

namespace calvora::e2e {
namespace {

constexpr std::array<uint32_t, 16> kVga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Arms of a box-drawing character: up, down, left, right; 1 single, 2 double.
struct Arms {
  char32_t ch;
  uint8_t up, down, left, right;
};
constexpr Arms kBoxes[] = {
    {U'─', 0, 0, 1, 1}, {U'│', 1, 1, 0, 0}, {U'┌', 0, 1, 0, 1}, {U'┐', 0, 1, 1, 0}, {U'└', 1, 0, 0, 1},
    {U'┘', 1, 0, 1, 0}, {U'├', 1, 1, 0, 1}, {U'┤', 1, 1, 1, 0}, {U'┬', 0, 1, 1, 1}, {U'┴', 1, 0, 1, 1},
    {U'┼', 1, 1, 1, 1}, {U'═', 0, 0, 2, 2}, {U'║', 2, 2, 0, 0}, {U'╔', 0, 2, 0, 2}, {U'╗', 0, 2, 2, 0},
    {U'╚', 2, 0, 0, 2}, {U'╝', 2, 0, 2, 0}, {U'╠', 2, 2, 0, 2}, {U'╣', 2, 2, 2, 0}, {U'╦', 0, 2, 2, 2},
    {U'╩', 2, 0, 2, 2}, {U'╬', 2, 2, 2, 2}, {U'╟', 2, 2, 0, 1}, {U'╢', 2, 2, 1, 0}, {U'╤', 0, 1, 2, 2},
    {U'╧', 1, 0, 2, 2}, {U'╞', 1, 1, 0, 2}, {U'╡', 1, 1, 2, 0},
};

class Cell {
 public:
  Cell(int w, int h) : w_(w), h_(h), cover_(static_cast<size_t>(w) * h, 0) {}
  // The end coordinates are exclusive and the rectangle is clipped to the cell, so callers may
  // pass positions outside a very small cell.
  void fill(int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) cover_[y * w_ + x] = 255;
  }
  void shade(int every) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if ((x + 2 * y) % every == 0 || (every == 2 && (x + y) % 2 == 0)) cover_[y * w_ + x] = 255;
  }
  // The lines of `a`: a single line one pixel wide through the centre, a
  // double one as two lines two pixels apart.
  void arms(const Arms& a) {
    // In a cell of 10 x 19 the centre is (5, 9): a single vertical line takes column 5, a double
    // one columns 3 and 6, and a double horizontal one rows 7 and 10.
    const int cx = w_ / 2, cy = h_ / 2;
    auto vertical = [&](uint8_t kind, int y0, int y1) {
      if (kind == 1) fill(cx, y0, cx + 1, y1);
      if (kind == 2) fill(cx - 2, y0, cx - 1, y1), fill(cx + 1, y0, cx + 2, y1);
    };
    auto horizontal = [&](uint8_t kind, int x0, int x1) {
      if (kind == 1) fill(x0, cy, x1, cy + 1);
      if (kind == 2) fill(x0, cy - 2, x1, cy - 1), fill(x0, cy + 1, x1, cy + 2);
    };
    // Each arm runs from its edge two pixels past the centre, so straight
    // lines are unbroken and the lines of a corner meet.
    vertical(a.up, 0, cy + 2);
    // Starts on the upper line of a double horizontal (row 7 when cy is 9), while the arm above
    // ends on the lower one (row 10), so either kind of corner closes.
    vertical(a.down, cy - 2, h_);
    horizontal(a.left, 0, cx + 2);
    horizontal(a.right, cx - 2, w_);
  }
  const std::vector<uint8_t>& cover() const { return cover_; }

 private:
  int w_, h_;
  std::vector<uint8_t> cover_;
};

// Block elements and box drawing drawn to the cell's edges; false for a
// character the font draws.
bool DrawnGlyph(char32_t ch, Cell& c, int w, int h) {
  // Halves split at the same pixel, so they neither overlap nor leave a gap: with h = 19 the upper
  // one takes rows 0 to 8 and the lower one rows 9 to 18.
  switch (ch) {
    case U'█': c.fill(0, 0, w, h); return true;
    case U'▀': c.fill(0, 0, w, h / 2); return true;
    case U'▄': c.fill(0, h / 2, w, h); return true;
    case U'▌': c.fill(0, 0, w / 2, h); return true;
    case U'▐': c.fill(w / 2, 0, w, h); return true;
    case U'░': c.shade(4); return true;
    case U'▒': c.shade(2); return true;
    case U'▓': c.shade(2), c.shade(3); return true;
    default: break;
  }
  for (const Arms& a : kBoxes) {
    if (a.ch == ch) {
      c.arms(a);
      return true;
    }
  }
  return false;
}

// Does no bounds check: x and y must lie inside the image, and rgb must already have its full
// size.
void Put(RgbImage& img, int x, int y, uint32_t colour) {
  uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3];
  p[0] = static_cast<uint8_t>(colour >> 16);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour);
}

// Blends each channel by cover / 255, with 127 added to round to the nearest value: 0xAA over 0 at
// cover 128 gives 21887 / 255 = 85. Cover 0 gives exactly bg and 255 exactly fg, so flat areas can
// be compared with palette colours.
uint32_t Mix(uint32_t fg, uint32_t bg, uint8_t cover) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const uint32_t f = (fg >> shift) & 0xFF, b = (bg >> shift) & 0xFF;
    out |= ((f * cover + b * (255u - cover) + 127u) / 255u) << shift;
  }
  return out;
}

}  // namespace

uint32_t RgbImage::at(int x, int y) const {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// The mask wraps the index into the table: 16 gives colour 0 and -1 gives 15.
uint32_t VgaColour(int index) { return kVga[static_cast<size_t>(index) & 15]; }

RgbImage RenderScreen(const VirtualTerminal& vt, CellFont& font) {
  const int cw = font.cellWidth(), ch = font.cellHeight();
  RgbImage img;
  img.width = vt.width() * cw;
  img.height = vt.height() * ch;
  img.rgb.assign(static_cast<size_t>(img.width) * img.height * 3, 0);
  const CursorInfo cursor = vt.cursor();
  for (int row = 0; row < vt.height(); ++row) {
    for (int col = 0; col < vt.width(); ++col) {
      const ScreenCell sc = vt.cell(col, row);
      const uint8_t attr = sc.pcAttribute();
      // All four high bits select the background, so the blink bit means a bright one. 0x1E is
      // colour 14 (0xFFFF55) on colour 1 (0x0000AA).
      const uint32_t fg = VgaColour(attr & 0x0F), bg = VgaColour((attr >> 4) & 0x0F);
      Cell drawn(cw, ch);
      // Refers to the mask without copying it, so drawn has to live until the pixel loops are
      // done.
      const std::vector<uint8_t>& cover =
          DrawnGlyph(sc.ch, drawn, cw, ch) ? drawn.cover() : font.glyph(sc.ch);
      const bool cursorHere = cursor.visible && cursor.x == col && cursor.y == row;
      for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
          uint8_t c = cover[static_cast<size_t>(y) * cw + x];
          // The cursor is the bottom two pixel rows in the cell's foreground colour, whatever
          // shape the terminal reports.
          if (cursorHere && y >= ch - 2) c = 255;
          Put(img, col * cw + x, row * ch + y, Mix(fg, bg, c));
        }
      }
    }
  }
  return img;
}

}  // namespace calvora::e2e
