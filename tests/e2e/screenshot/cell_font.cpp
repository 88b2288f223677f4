/*
 * Turns characters of a monospaced font into coverage bitmaps of one common cell size. open() must
 * succeed first: it loads the face with FreeType and derives the cell size and base line that
 * glyph() relies on. glyph() renders a character on its first request, clips it to the cell and
 * keeps it in glyphs_ for later ones.
 */
#include "tests/e2e/screenshot/cell_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace calvora::e2e {

CellFont::~CellFont() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool CellFont::open(const std::string& path, int pixelHeight, std::string* error) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    if (error) *error = "the font library does not start";
    return false;
  }
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
    if (error) *error = "cannot read the font " + path;
    return false;
  }
  face_ = face;
  if (!FT_IS_FIXED_WIDTH(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    if (error) *error = path + " is not a scalable monospaced font";
    return false;
  }
  const FT_Size_Metrics& m = face->size->metrics;
  // FreeType gives these in 1/64 pixel, so 960 >> 6 is 15 pixels. The descender is normally
  // negative, so subtracting it adds the part below the base line.
  ascender_ = static_cast<int>(m.ascender >> 6);
  cell_h_ = static_cast<int>((m.ascender - m.descender) >> 6);
  cell_w_ = static_cast<int>(m.max_advance >> 6);
  if (cell_w_ <= 0 || cell_h_ <= 0) {
    if (error) *error = path + " gives empty cells";
    return false;
  }
  return true;
}

const std::vector<uint8_t>& CellFont::glyph(char32_t ch) {
  auto it = glyphs_.find(ch);
  if (it != glyphs_.end()) return it->second;
  std::vector<uint8_t> cell(static_cast<size_t>(cell_w_) * cell_h_, 0);
  auto face = static_cast<FT_Face>(face_);
  const FT_UInt index = face ? FT_Get_Char_Index(face, ch) : 0;
  if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    // bitmap_top counts upwards from the base line: ascender 15 and bitmap_top 11 put the first
    // bitmap row on cell row 4.
    const int left = g->bitmap_left, top = ascender_ - g->bitmap_top;
    for (int y = 0; y < static_cast<int>(b.rows); ++y) {
      const int cy = top + y;
      if (cy < 0 || cy >= cell_h_) continue;
      for (int x = 0; x < static_cast<int>(b.width); ++x) {
        const int cx = left + x;
        if (cx < 0 || cx >= cell_w_) continue;
        cell[static_cast<size_t>(cy) * cell_w_ + cx] = b.buffer[y * b.pitch + x];
      }
    }
  }
  // Blank cells are kept too. Insertions into a std::map leave references valid, so earlier
  // results still hold.
  return glyphs_.emplace(ch, std::move(cell)).first->second;
}

}  // namespace calvora::e2e
