#include "platform/terminal/screen_renderer.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace calvora {
namespace {

// Collects output in a small buffer and hands it to the string in blocks: a
// full redraw appends some 10000 short pieces.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out) {}
  ~Sink() { flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  void append(const char* p, size_t len) {
    if (n_ + len > sizeof buf_) {
      flush();
      if (len > sizeof buf_) {
        out_.append(p, len);
        return;
      }
    }
    for (size_t i = 0; i < len; ++i) buf_[n_ + i] = p[i];
    n_ += len;
  }
  Sink& operator+=(char c) {
    append(&c, 1);
    return *this;
  }
  Sink& operator+=(const char* s) {
    append(s, std::strlen(s));
    return *this;
  }
  Sink& operator+=(const std::string& s) {
    append(s.data(), s.size());
    return *this;
  }
  void flush() {
    out_.append(buf_, n_);
    n_ = 0;
  }

 private:
  std::string& out_;
  char buf_[4096];
  size_t n_ = 0;
};

// PC colour number (bit 0 blue, 1 green, 2 red) -> ANSI colour number (bit 0
// red, 1 green, 2 blue).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Glyph {
  uint8_t len;
  char bytes[3];
};

std::array<Glyph, 256> buildGlyphs(bool utf8) {
  std::array<Glyph, 256> t{};
  for (int c = 0; c < 256; ++c) {
    std::string s;
    ScreenRenderer::appendGlyph(s, static_cast<uint8_t>(c), utf8);
    t[c].len = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size() && i < 3; ++i) t[c].bytes[i] = s[i];
  }
  return t;
}

const std::array<Glyph, 256>& glyphs(bool utf8) {
  static const std::array<Glyph, 256> kUtf8 = buildGlyphs(true);
  static const std::array<Glyph, 256> kAscii = buildGlyphs(false);
  return utf8 ? kUtf8 : kAscii;
}

const Glyph& glyph(uint8_t ch, bool utf8) { return glyphs(utf8)[ch]; }

void appendGlyphBytes(Sink& out, const Glyph& g) { out.append(g.bytes, g.len); }

// Monochrome adapters show fg 0 on bg 0 (whatever the intensity and blink
// bits) as nothing.
bool invisibleMono(uint8_t attr) { return (attr & 0x77) == 0; }

// The character a cell shows under `mode`.
uint8_t shownChar(const Cell& c, ScreenMode mode) {
  return mode == ScreenMode::Monochrome && invisibleMono(c.attr) ? ' ' : c.ch;
}

// A colour turned to black, dark grey, light grey or white.
int grey(int c) {
  if (c == 0 || c == 7 || c == 8 || c == 15) return c;
  return c < 8 ? 7 : 15;
}

// The SGR numbers of a colour attribute: foreground 30-37 or 90-97,
// background 40-47 or 100-107 (blink shown as a bright background).
struct ColourCodes {
  int fg, bg;
};

ColourCodes colourCodes(uint8_t attr, ScreenMode mode) {
  int fg = attr & 0x0F;
  int bg = ((attr >> 4) & 0x07) | ((attr & 0x80) ? 0x08 : 0);
  if (mode == ScreenMode::BlackWhite) {
    int gf = grey(fg), gb = grey(bg);
    if (gf == gb && fg != bg) gf = gb >= 7 ? 0 : 15;  // keep text readable
    fg = gf;
    bg = gb;
  }
  return {(fg < 8 ? 30 : 90) + kAnsi[fg & 7], (bg < 8 ? 40 : 100) + kAnsi[bg & 7]};
}

template <typename Out>
void appendInt(Out& out, int v) {
  char buf[12];
  int n = std::snprintf(buf, sizeof buf, "%d", v);
  out.append(buf, static_cast<size_t>(n));
}

int digits(int v) { return v >= 100 ? 3 : v >= 10 ? 2 : 1; }

// CUP with the defaults left out: row 1 an empty parameter ("\e[;5H"),
// column 1 none ("\e[3H", "\e[H").
template <typename Out>
void appendCup(Out& out, int x, int y) {
  out += "\x1b[";
  if (y > 0) appendInt(out, y + 1);
  if (x > 0) {
    out += ';';
    appendInt(out, x + 1);
  }
  out += 'H';
}

// Where the writer is: the terminal's cursor (x < 0 when not known, as after
// writing the last column) and its attribute.
struct Pen {
  int x, y;
  int attr;
};

// A blank shows only its background in colour: it is written with the pen's
// foreground. Monochrome underlines and reverses blanks too.
bool blankInColour(const Cell& c, ScreenMode mode) {
  return mode != ScreenMode::Monochrome && (c.ch == ' ' || c.ch == 0);
}

// The attribute the pen needs to show `c`: the pen's own for a blank on the
// pen's background (bits 4-7), else the cell's (a new background takes the
// cell's foreground in the same SGR, as the next cell is likely to want it).
int attrFor(const Cell& c, int penAttr, ScreenMode mode) {
  if (penAttr >= 0 && blankInColour(c, mode) && (penAttr & 0xF0) == (c.attr & 0xF0)) return penAttr;
  return c.attr;
}

// Moves the cursor from the pen to (x, y) by the cheapest of: writing the
// unchanged cells between (when the pen shows them as they are), CUF, CR,
// CUB, CR LF, CUP.
void moveTo(Sink& out, Pen& pen, int x, int y, const CellBuffer& next, const RenderOptions& o) {
  if (pen.x == x && pen.y == y) return;
  if (pen.x >= 0 && pen.y == y && pen.x < x) {
    int gap = x - pen.x;
    int cuf = 3 + (gap > 1 ? digits(gap) : 0);
    int cost = 0;
    for (int i = pen.x; i < x && cost <= cuf; ++i) {
      const Cell& c = next.at(i, y);
      if (attrFor(c, pen.attr, o.mode) != pen.attr) {
        cost = cuf + 1;
        break;
      }
      cost += glyph(shownChar(c, o.mode), o.utf8).len;
    }
    if (cost <= cuf) {
      for (int i = pen.x; i < x; ++i) {
        appendGlyphBytes(out, glyph(shownChar(next.at(i, y), o.mode), o.utf8));
      }
    } else {
      out += "\x1b[";
      if (gap > 1) appendInt(out, gap);
      out += 'C';
    }
  } else if (x == 0 && pen.x >= 0 && pen.y == y) {
    out += '\r';
  } else if (pen.x >= 0 && pen.y == y) {  // back on the same row: CUB
    out += "\x1b[";
    if (pen.x - x > 1) appendInt(out, pen.x - x);
    out += 'D';
  } else if (x == 0 && pen.x >= 0 && pen.y + 1 == y) {
    out += "\r\n";
  } else {
    appendCup(out, x, y);
  }
  pen.x = x;
  pen.y = y;
}

template <typename Out>
void appendShape(Out& out, CursorShape shape, CursorStyle style) {
  if (style == CursorStyle::Decscusr) out += shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
  if (style == CursorStyle::LinuxConsole) out += shape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
}

// From the attribute the terminal has (`from`, < 0 when not known) to `to`:
// in colour only the foreground or background that changes is sent, as each
// SGR number sets one of them and leaves the other as it is.
void appendAttrChange(Sink& out, int from, uint8_t to, ScreenMode mode) {
  if (from < 0 || mode == ScreenMode::Monochrome) {
    out += ScreenRenderer::sgrFor(to, mode);
    return;
  }
  const ColourCodes a = colourCodes(static_cast<uint8_t>(from), mode);
  const ColourCodes b = colourCodes(to, mode);
  if (a.fg == b.fg && a.bg == b.bg) return;
  out += "\x1b[";
  if (a.fg != b.fg) appendInt(out, b.fg);
  if (a.fg != b.fg && a.bg != b.bg) out += ';';
  if (a.bg != b.bg) appendInt(out, b.bg);
  out += 'm';
}

void writeCell(Sink& out, Pen& pen, const Cell& c, int width, const RenderOptions& o,
               const std::array<Glyph, 256>& table) {
  const int attr = attrFor(c, pen.attr, o.mode);
  if (attr != pen.attr) {
    appendAttrChange(out, pen.attr, static_cast<uint8_t>(attr), o.mode);
    pen.attr = attr;
  }
  appendGlyphBytes(out, table[shownChar(c, o.mode)]);
  // After the last column the terminal waits to wrap: the column is not known.
  if (++pen.x >= width) pen.x = -1;
}

void finishCursor(Sink& out, Pen& pen, TerminalScreenState& st, const CellBuffer& next,
                  const CursorState& want, const RenderOptions& o) {
  if (want.visible) moveTo(out, pen, want.x, want.y, next, o);
  if (!st.cursor_known || st.cursor.shape != want.shape) appendShape(out, want.shape, o.cursor_style);
  if (!st.cursor_known || st.cursor.visible != want.visible) out += want.visible ? "\x1b[?25h" : "\x1b[?25l";
  st.cursor = want;
  st.cursor.x = pen.x;
  st.cursor.y = pen.x >= 0 ? pen.y : -1;
  st.cursor_known = true;
  st.attr = pen.attr;
}

// Writes the cells of `next` that differ from `prev` (all when prev is null,
// after clearing) and records where the writing left the cursor.
void cellsTo(Sink& out, const CellBuffer* prev, const CellBuffer& next, TerminalScreenState& state,
             const RenderOptions& o) {
  bool full = prev == nullptr || prev->width() != next.width() || prev->height() != next.height();
  Pen pen{state.cursor.x, state.cursor.x >= 0 ? state.cursor.y : -1, state.attr};
  if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    pen = {0, 0, -1};
    state.cursor_known = false;
  }
  const int w = next.width(), h = next.height();
  const auto& table = glyphs(o.utf8);
  for (int y = 0; y < h && w > 0; ++y) {
    const Cell* row = &next.at(0, y);
    const Cell* old = full ? nullptr : &prev->at(0, y);
    for (int x = 0; x < w; ++x) {
      if (old != nullptr && old[x] == row[x]) continue;
      if (pen.x != x || pen.y != y) moveTo(out, pen, x, y, next, o);
      writeCell(out, pen, row[x], w, o, table);
    }
  }
  state.cursor.x = pen.x;
  state.cursor.y = pen.x >= 0 ? pen.y : -1;
  state.attr = pen.attr;
}

}  // namespace

std::string ScreenRenderer::sgrFor(uint8_t attr, ScreenMode mode) {
  std::string s = "\x1b[";
  if (mode == ScreenMode::Monochrome) {
    s += '0';
    bool reverse = (attr & 0x77) == 0x70;
    if (attr & 0x08) s += ";1";
    if (!reverse && (attr & 0x07) == 0x01) s += ";4";
    if (reverse) s += ";7";
    s += 'm';
    return s;
  }
  const ColourCodes c = colourCodes(attr, mode);
  appendInt(s, c.fg);
  s += ';';
  appendInt(s, c.bg);
  s += 'm';
  return s;
}

void ScreenRenderer::appendGlyph(std::string& out, uint8_t ch, bool utf8) {
  if (!utf8) {
    out += cp437AsciiStandIn(ch);
    return;
  }
  appendUtf8(out, ch == 0 ? U' ' : cp437ToUnicode(ch));
}

void ScreenRenderer::renderCells(std::string& out, const CellBuffer* prev, const CellBuffer& next,
                                 TerminalScreenState& state, const RenderOptions& o) {
  bool full = prev == nullptr || prev->width() != next.width() || prev->height() != next.height();
  if (full) out.reserve(out.size() + static_cast<size_t>(next.width()) * next.height() * 3 + 64);
  Sink sink(out);
  cellsTo(sink, full ? nullptr : prev, next, state, o);
}

void ScreenRenderer::renderCursor(std::string& out, const CellBuffer& shown, TerminalScreenState& state,
                                  const CursorState& next_cursor, const RenderOptions& o) {
  Pen pen{state.cursor.x, state.cursor.x >= 0 ? state.cursor.y : -1, state.attr};
  CursorState want = next_cursor;
  if (!shown.contains(want.x, want.y)) want.visible = false;
  Sink sink(out);
  finishCursor(sink, pen, state, shown, want, o);
}

void ScreenRenderer::renderState(std::string& out, const CellBuffer* prev, const CellBuffer& next,
                                 TerminalScreenState& state, const CursorState& next_cursor,
                                 const RenderOptions& o) {
  renderCells(out, prev, next, state, o);
  renderCursor(out, next, state, next_cursor, o);
}

void ScreenRenderer::renderTo(std::string& out, const CellBuffer* prev, const CellBuffer& next,
                              const CursorState& prev_cursor, const CursorState& next_cursor,
                              const RenderOptions& options) {
  TerminalScreenState st;
  st.cursor = prev_cursor;
  st.cursor_known = prev != nullptr;
  renderState(out, prev, next, st, next_cursor, options);
}

std::string ScreenRenderer::render(const CellBuffer* prev, const CellBuffer& next,
                                   const CursorState& prev_cursor, const CursorState& next_cursor,
                                   const RenderOptions& options) {
  std::string out;
  renderTo(out, prev, next, prev_cursor, next_cursor, options);
  return out;
}

}  // namespace calvora
