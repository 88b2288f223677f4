// A monospaced TrueType font drawn into fixed cells: each glyph's coverage
// (0..255 a pixel) on a cell of cellWidth() x cellHeight() pixels, its base
// line where the font's ascender puts it. Glyphs the font lacks are blank.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace calvora::e2e {

class CellFont {
 public:
  CellFont() = default;
  ~CellFont();
  CellFont(const CellFont&) = delete;
  CellFont& operator=(const CellFont&) = delete;

  // Opens the font at `path` with glyphs `pixelHeight` pixels high. False
  // with the reason in `error`.
  bool open(const std::string& path, int pixelHeight, std::string* error);
  int cellWidth() const { return cell_w_; }
  int cellHeight() const { return cell_h_; }
  // cellWidth() * cellHeight() coverage values, row by row.
  const std::vector<uint8_t>& glyph(char32_t ch);

 private:
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  int cell_w_ = 0, cell_h_ = 0, ascender_ = 0;
  std::map<char32_t, std::vector<uint8_t>> glyphs_;
};

// The font screenshots use when none is named.
inline constexpr const char* kDefaultScreenshotFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

}  // namespace calvora::e2e
