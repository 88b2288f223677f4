#include "resident/screen_mirror.h"

#include <vterm.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>

namespace calvora::resident {

namespace {

// The pointer is the `this` that the constructor registers, so a mirror must stay at its address
// while its emulator lives.
ScreenMirror* Self(void* user) { return static_cast<ScreenMirror*>(user); }

// The default flags are tested first: libvterm keeps them beside the colour type, so a default
// colour also reads as indexed or RGB.
MirrorColor ColorOf(const VTermColor& c, bool foreground) {
  MirrorColor m;
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return m;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    m.kind = 1;
    m.a = c.indexed.idx;
  } else {
    m.kind = 2;
    m.a = c.rgb.red;
    m.b = c.rgb.green;
    m.c = c.rgb.blue;
  }
  return m;
}

int OnPutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
  Self(user)->putGlyph(info->chars, info->width, pos.row, pos.col);
  return 1;
}

int OnMoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
  Self(user)->moveCursor(pos.row, pos.col, visible != 0);
  return 1;
}

// A 0 makes the emulator do the scroll itself through OnMoveRect and OnErase, so refusing a scroll
// loses nothing.
int OnScrollRect(VTermRect r, int down, int right, void* user) {
  return Self(user)->scrollRect(r.start_row, r.end_row, r.start_col, r.end_col, down, right) ? 1 : 0;
}

int OnMoveRect(VTermRect d, VTermRect s, void* user) {
  Self(user)->moveRect(d.start_row, d.start_col, s.start_row, s.end_row, s.start_col, s.end_col);
  return 1;
}

int OnErase(VTermRect r, int, void* user) {
  Self(user)->erase(r.start_row, r.end_row, r.start_col, r.end_col);
  return 1;
}

int OnInitPen(void*) { return 1; }

int OnSetPenAttr(VTermAttr attr, VTermValue* v, void* user) {
  MirrorPen& p = Self(user)->pen;
  switch (attr) {
    case VTERM_ATTR_BOLD: p.bold = v->boolean != 0; break;
    case VTERM_ATTR_UNDERLINE: p.underline = static_cast<uint8_t>(v->number & 3); break;
    case VTERM_ATTR_ITALIC: p.italic = v->boolean != 0; break;
    case VTERM_ATTR_BLINK: p.blink = v->boolean != 0; break;
    case VTERM_ATTR_REVERSE: p.reverse = v->boolean != 0; break;
    case VTERM_ATTR_STRIKE: p.strike = v->boolean != 0; break;
    case VTERM_ATTR_FONT: p.font = static_cast<uint8_t>(v->number); break;
    case VTERM_ATTR_FOREGROUND: p.fg = ColorOf(v->color, true); break;
    case VTERM_ATTR_BACKGROUND: p.bg = ColorOf(v->color, false); break;
    default: break;
  }
  // Marks the packed copy of the pen stale; without it new cells would keep the previous look.
  Self(user)->penChanged();
  return 1;
}

// The 1 accepts the property. On 0 libvterm does not store the new value, and its idea of the
// alternate screen would part from alt_.
int OnSetTermProp(VTermProp prop, VTermValue* v, void* user) {
  ScreenMirror* m = Self(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: m->cursorVisible_ = v->boolean != 0; break;
    case VTERM_PROP_CURSORBLINK: m->cursorBlink_ = v->boolean != 0; break;
    case VTERM_PROP_ALTSCREEN: m->setAlt(v->boolean != 0); break;
    case VTERM_PROP_CURSORSHAPE: m->cursorShape_ = v->number; break;
    case VTERM_PROP_REVERSE: m->reverseVideo_ = v->boolean != 0; break;
    default: break;
  }
  return 1;
}

// Nothing to do: resize() has already rebuilt the cells when vterm_set_size() leads here.
int OnResize(int, int, VTermPos*, void*) { return 1; }

// Filled by position, so the order must be that of libvterm's struct; the null entries are the
// bell and the line info.
const VTermStateCallbacks kCallbacks = {
    OnPutGlyph,   OnMoveCursor,  OnScrollRect, OnMoveRect, OnErase, OnInitPen,
    OnSetPenAttr, OnSetTermProp, nullptr,      OnResize,   nullptr,
};

// The emulator's replies to queries, such as a cursor position report, end here.
void DiscardOutput(const char*, size_t, void*) {}

// Without UTF-8 a character is one byte, and '?' stands for those above 0xFF. U+00E9 gives E9 that
// way, and C3 A9 in UTF-8: 0xC0 | 3, then 0x80 | 0x29.
void AppendChar(std::string& out, char32_t c, bool utf8) {
  if (!utf8) {
    out += c < 0x100 ? static_cast<char>(c) : '?';
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Adds to an SGR sequence already begun, hence the leading semicolons. A default colour adds
// nothing, because Sgr() starts with a reset. Foreground 9 becomes 90 + 9 - 8 = 91, background 200
// becomes 48;5;200.
void AppendColor(std::string& out, const MirrorColor& c, bool fg) {
  if (c.kind == 0) return;
  if (c.kind == 2) {
    out += fg ? ";38;2;" : ";48;2;";
    out += std::to_string(c.a) + ";" + std::to_string(c.b) + ";" + std::to_string(c.c);
  } else if (c.a < 8) {
    out += ";" + std::to_string((fg ? 30 : 40) + c.a);
  } else if (c.a < 16) {
    out += ";" + std::to_string((fg ? 90 : 100) + c.a - 8);
  } else {
    out += (fg ? ";38;5;" : ";48;5;") + std::to_string(c.a);
  }
}

// Starting from 0 makes the result independent of the pen before it: bold with foreground 1 is
// ESC[0;1;31m.
std::string Sgr(const MirrorPen& p) {
  std::string s = "\x1b[0";
  if (p.bold) s += ";1";
  if (p.italic) s += ";3";
  if (p.underline == 1) s += ";4";
  if (p.underline == 2) s += ";21";
  if (p.underline == 3) s += ";4:3";
  if (p.blink) s += ";5";
  if (p.reverse) s += ";7";
  if (p.strike) s += ";9";
  if (p.font) s += ";" + std::to_string(10 + p.font);
  AppendColor(s, p.fg, true);
  AppendColor(s, p.bg, false);
  return s + "m";
}

// Rows and columns count from 0 here and from 1 in the sequence.
std::string CursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// A pen in 64 bits: foreground and background in 26 bits each (kind,
// then a, b, c), underline 2, font 4, then bold, italic, blink, reverse,
// conceal and strike.
constexpr uint64_t kColourBits = (uint64_t{1} << 52) - 1;  // what an erased cell keeps
// Lies above the last code point, 0x10FFFF, so an index cannot be taken for a character. kWideTail
// lies above it too, which is why tests for marks also exclude that value.
constexpr char32_t kMarks = 0x80000000;                    // kMarks + i: marks_[i]
constexpr size_t kFastRun = 4;                             // shorter runs go through the emulator

// Kind takes bits 0-1, a bits 2-9, b bits 10-17, c bits 18-25. Indexed colour 5 is 1 + (5 << 2) =
// 21. The default colour is 0, so a default pen packs to 0, which the blank cells and
// paintScreen() count on.
uint64_t PackColor(const MirrorColor& c) {
  return uint64_t{c.kind} | uint64_t{c.a} << 2 | uint64_t{c.b} << 10 | uint64_t{c.c} << 18;
}

// The casts to eight bits drop the fields above, so a, b and c need no mask.
MirrorColor UnpackColor(uint64_t v) {
  return MirrorColor{static_cast<uint8_t>(v & 3), static_cast<uint8_t>(v >> 2), static_cast<uint8_t>(v >> 10),
                     static_cast<uint8_t>(v >> 18)};
}

// The masks keep underline and font from spilling into their neighbours. The layout must match
// UnpackPen() and kColourBits, which takes the two colours as the low 52 bits.
uint64_t PackPen(const MirrorPen& p) {
  return PackColor(p.fg) | PackColor(p.bg) << 26 | uint64_t{p.underline & 3u} << 52 |
         uint64_t{p.font & 15u} << 54 | uint64_t{p.bold} << 58 | uint64_t{p.italic} << 59 |
         uint64_t{p.blink} << 60 | uint64_t{p.reverse} << 61 | uint64_t{p.conceal} << 62 |
         uint64_t{p.strike} << 63;
}

MirrorPen UnpackPen(uint64_t v) {
  MirrorPen p;
  p.fg = UnpackColor(v & 0x3FFFFFF);
  p.bg = UnpackColor((v >> 26) & 0x3FFFFFF);
  p.underline = static_cast<uint8_t>((v >> 52) & 3);
  p.font = static_cast<uint8_t>((v >> 54) & 15);
  p.bold = (v >> 58) & 1;
  p.italic = (v >> 59) & 1;
  p.blink = (v >> 60) & 1;
  p.reverse = (v >> 61) & 1;
  p.conceal = (v >> 62) & 1;
  p.strike = (v >> 63) & 1;
  return p;
}

// Bytes from 0x80 up fail whether char is signed or not: they are negative or above 0x7E. DEL
// fails as well.
bool Printable(char ch) { return ch >= 0x20 && ch <= 0x7E; }

// Every mode a repaint sets is first put in its initial state.
constexpr const char* kResetModes =
    "\x1b[0m\x1b[r\x1b[?6l\x1b[?7l\x1b[4l\x1b[20l\x1b(B\x1b)B\x0f\x1b[?25l\x1b[?5l"
    "\x1b[?1l\x1b>\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1005l"
    "\x1b[?1006l\x1b[?1015l\x1b[?2004l\x1b[?1004l\x1b[?69l\x1b[>4m";

bool AllAscii(const char* bytes, size_t n) {
  uint8_t high = 0;
  for (size_t i = 0; i < n; ++i) high |= static_cast<uint8_t>(bytes[i]);
  return (high & 0x80) == 0;
}

// How many bytes of `b` (a lead byte and what follows) make one well-formed
// UTF-8 character: 0 when they cannot, -1 when more must come first.
int WellFormedLength(std::string_view b) {
  const auto c = static_cast<uint8_t>(b[0]);
  if (c < 0x80) return 1;
  int need = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;  // a continuation byte alone, C0, C1, F5 to FF
  }
  for (int k = 1; k <= need; ++k) {
    if (static_cast<size_t>(k) >= b.size()) return -1;
    const auto d = static_cast<uint8_t>(b[k]);
    if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF)) return 0;
  }
  return need + 1;
}

// `bytes` without malformed UTF-8 (a bad lead byte goes with the
// continuation bytes after it) and without C1 controls; a character cut at
// the end is kept for the emulator to complete.
void KeepWellFormed(std::string_view bytes, std::string& kept) {
  kept.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const int len = WellFormedLength(bytes.substr(i));
    if (len < 0) {
      kept.append(bytes.substr(i));
      return;
    }
    if (len == 0) {
      ++i;
      while (i < bytes.size() && (static_cast<uint8_t>(bytes[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    const bool c1 =
        len == 2 && static_cast<uint8_t>(bytes[i]) == 0xC2 && static_cast<uint8_t>(bytes[i + 1]) < 0xA0;
    if (!c1) kept.append(bytes.substr(i, static_cast<size_t>(len)));
    i += static_cast<size_t>(len);
  }
}

void WithoutC1(std::string_view bytes, std::string& kept) {
  kept.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<uint8_t>(bytes[i]) == 0xC2 && i + 1 < bytes.size() &&
        (static_cast<uint8_t>(bytes[i + 1]) & 0xE0) == 0x80) {
      ++i;
      continue;
    }
    kept += bytes[i];
  }
}

}  // namespace

ScreenMirror::ScreenMirror(int rows, int cols, bool utf8)
    : rows_(std::max(rows, 1)),
      cols_(std::max(cols, 1)),
      utf8_(utf8),
      scanner_([this](std::string_view b, bool text) { toEmulator(b, text); }, utf8) {
  for (Screen& s : screens_) {
    s.cells.assign(static_cast<size_t>(rows_) * cols_, Stored{0, 0, 1});
    s.order.resize(rows_);
    for (int r = 0; r < rows_; ++r) s.order[r] = r;
  }
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);  // one-byte text is widened on the way in
  vterm_output_set_callback(vt_, DiscardOutput, nullptr);
  state_ = vterm_obtain_state(vt_);
  vterm_state_set_callbacks(state_, &kCallbacks, this);
  // The hard reset already calls back to erase and to set pen and properties, so the cells, the
  // row order and the callbacks have to be in place before it.
  vterm_state_reset(state_, 1);
  scanner_.setSize(rows_, cols_);
  scanner_.onRepeat([this](uint64_t n) { repeatLast(n); });
}

void ScreenMirror::repeatLast(uint64_t n) {
  if (last_[0] == 0) return;  // nothing drawn yet
  // Terminals repeat up to the right margin and no further (one more when
  // a wrap is pending: it goes to the next line first).
  VTermPos at;
  vterm_state_get_cursorpos(state_, &at);
  const int left = std::max(cols_ - std::clamp(at.col, 0, cols_ - 1), 1);
  n = std::min<uint64_t>(n, static_cast<uint64_t>(std::max(left / std::max(lastWidth_, 1), 1)));
  std::string one;
  for (char32_t c : last_) {
    if (c == 0) break;
    AppendChar(one, c, true);
  }
  std::string all;
  all.reserve(one.size() * n);
  for (uint64_t i = 0; i < n; ++i) all += one;
  vterm_input_write(vt_, all.data(), all.size());
}

// Frees the state layer too, which belongs to the VTerm.
ScreenMirror::~ScreenMirror() { vterm_free(vt_); }

void ScreenMirror::feed(std::string_view bytes) { scanner_.feed(bytes); }

void ScreenMirror::penChanged() { penChanged_ = true; }

// Packs on demand: a sequence that sets several attributes calls back for each, but the pen is
// packed once, when a cell next needs it.
uint64_t ScreenMirror::packedPen() {
  if (penChanged_) {
    packedPen_ = PackPen(pen);
    penChanged_ = false;
  }
  return packedPen_;
}

void ScreenMirror::toEmulator(std::string_view bytes, bool text) {
  if (text && directText_ && scanner_.plainText()) {
    writeText(bytes);
  } else {
    write(bytes.data(), bytes.size(), text);
  }
  keepCursorOnScreen();
}

void ScreenMirror::keepCursorOnScreen() {
  // The emulator can leave its cursor off a screen made smaller (a scroll
  // region or a saved cursor from before), where it then reads outside its
  // memory: it is put back on the screen, as terminals keep it.
  VTermPos at;
  vterm_state_get_cursorpos(state_, &at);
  if (at.row >= 0 && at.row < rows_ && at.col >= 0 && at.col < cols_) return;
  const int row = std::clamp(at.row, 0, rows_ - 1), col = std::clamp(at.col, 0, cols_ - 1);
  const TerminalModes& m = scanner_.modes();
  // In origin mode the row counts from the top of the region. With scrollTop 5 and row 10, top is
  // 4 and the sequence says 7, which is row 10 again.
  const int top = m.originMode && m.scrollTop > 0 ? m.scrollTop - 1 : 0;
  const std::string to =
      "\x1b[" + std::to_string(std::max(row - top, 0) + 1) + ";" + std::to_string(col + 1) + "H";
  vterm_input_write(vt_, to.data(), to.size());
}

// C1 controls written as characters (U+0080 to U+009F) are left out: the
// emulator draws them as characters of width -1 and walks its cursor off
// the screen, where it reads outside its memory. Terminals ignore them, and
// malformed UTF-8 in text too, which the emulator would draw as U+FFFD.
// (Inside a sequence every byte stays: one may be what ends it.)
void ScreenMirror::write(const char* bytes, size_t n, bool text) {
  if (n == 0) return;
  if (utf8_) {
    if (AllAscii(bytes, n)) {
      vterm_input_write(vt_, bytes, n);
      return;
    }
    std::string kept;
    if (text) {
      KeepWellFormed(std::string_view(bytes, n), kept);
    } else {
      WithoutC1(std::string_view(bytes, n), kept);
    }
    vterm_input_write(vt_, kept.data(), kept.size());
    return;
  }
  std::string wide;
  wide.reserve(n + 16);
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80 || b >= 0xA0) AppendChar(wide, b, true);
  }
  vterm_input_write(vt_, wide.data(), wide.size());
}

void ScreenMirror::writeText(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t done = 0;  // text[0, done) has gone to the emulator or the cells
  for (size_t i = 0; i < n;) {
    if (!Printable(p[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && Printable(p[end])) ++end;
    if (end - i <= kFastRun) {
      i = end;
      continue;
    }
    write(p + done, i - done, true);  // controls and short runs before it move the cursor
    done = i;
    while (done < end) {
      VTermPos at;
      vterm_state_get_cursorpos(state_, &at);
      // (The emulator can leave its cursor off the screen after a resize.)
      const bool inside = at.col >= 0 && at.col < cols_ - 1 && at.row >= 0 && at.row < rows_;
      const size_t room = inside ? static_cast<size_t>(cols_ - 1 - at.col) : 0;
      const size_t direct = std::min(end - done - 1, room);
      if (direct < kFastRun) {
        // At the right margin the emulator wraps: it draws up to the margin.
        const size_t m = direct + 1;
        if (done + m >= end) break;
        write(p + done, m, true);
        done += m;
        continue;
      }
      Stored* cells = row(at.row) + at.col;
      const uint64_t ink = packedPen();
      for (size_t x = 0; x < direct; ++x) cells[x] = Stored{ink, static_cast<uint8_t>(p[done + x]), 1};
      // The emulator steps over them; the run's last character it draws
      // itself, together with what follows (a combining mark, say).
      char step[32] = "\x1b[";
      const auto [numberEnd, ec] = std::to_chars(step + 2, step + sizeof step - 1, direct);
      (void)ec;
      *numberEnd = 'C';
      vterm_input_write(vt_, step, static_cast<size_t>(numberEnd + 1 - step));
      done += direct;
    }
    i = end;
  }
  write(p + done, n - done, true);
}

// The indexes are not checked: they must lie within rows() and cols(). The right half of a wide
// character comes back as kWideTail in chars[0].
MirrorCell ScreenMirror::cell(int r, int c) const {
  const Stored& s = row(r)[c];
  MirrorCell out;
  if (s.ch >= kMarks && s.ch != kWideTail) {
    std::copy(marks_[s.ch - kMarks].begin(), marks_[s.ch - kMarks].end(), out.chars);
  } else {
    out.chars[0] = s.ch;
  }
  out.width = s.width;
  out.pen = UnpackPen(s.pen);
  return out;
}

char32_t ScreenMirror::keepMarks(const uint32_t* chars) {
  const size_t cells = 2 * static_cast<size_t>(rows_) * cols_;
  // Has to come before the new entry is added: no cell refers to that entry yet, so collecting
  // afterwards would drop it. At 24 by 80 both screens have 3840 cells, so the limit is 4096.
  if (marks_.size() >= std::max<size_t>(4096, cells)) collectMarks();
  std::array<char32_t, kMaxChars> a{};
  for (int n = 0; n < kMaxChars && chars[n] != 0; ++n) a[n] = chars[n];
  marks_.push_back(a);
  return kMarks + static_cast<char32_t>(marks_.size() - 1);
}

// Goes through both screens, as they share the table, and renumbers by first use: cells showing 7,
// 2, 7 end up with 0, 1, 0. The map is needed because moveRect() can leave several cells with one
// index.
void ScreenMirror::collectMarks() {
  // Only the marks some cell still shows are kept.
  std::vector<uint32_t> moved(marks_.size(), UINT32_MAX);
  std::vector<std::array<char32_t, kMaxChars>> kept;
  for (Screen& s : screens_) {
    for (Stored& c : s.cells) {
      if (c.ch < kMarks || c.ch == kWideTail) continue;
      uint32_t& to = moved[c.ch - kMarks];
      if (to == UINT32_MAX) {
        to = static_cast<uint32_t>(kept.size());
        kept.push_back(marks_[c.ch - kMarks]);
      }
      c.ch = kMarks + to;
    }
  }
  marks_ = std::move(kept);
}

void ScreenMirror::putGlyph(const uint32_t* chars, int width, int r, int c) {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) return;
  // Past the last code point (a malformed byte sequence) is U+FFFD, so
  // that it cannot read as an index of marks.
  const char32_t ch = chars[0] != 0 && chars[1] != 0 ? keepMarks(chars)
                      : chars[0] > 0x10FFFF          ? 0xFFFD
                                                     : chars[0];
  for (int n = 0; n < kMaxChars; ++n) {
    last_[n] = chars[n] > 0x10FFFF ? 0xFFFD : chars[n];
    if (chars[n] == 0) break;
  }
  lastWidth_ = width < 1 ? 1 : width;
  Stored* cells = row(r);
  const uint64_t ink = packedPen();
  cells[c] = Stored{ink, ch, static_cast<uint8_t>(width < 1 ? 1 : width)};
  if (width == 2 && c + 1 < cols_) cells[c + 1] = Stored{ink, kWideTail, 1};
}

// Visibility is ignored here because it arrives as a property in OnSetTermProp().
void ScreenMirror::moveCursor(int r, int c, bool) {
  cursorRow_ = r;
  cursorCol_ = c;
}

void ScreenMirror::clearRow(Stored* r, int left, int right) {
  // Erased cells keep only the colours of the pen.
  if (left >= right) return;
  std::fill(r + left, r + right, Stored{packedPen() & kColourBits, 0, 1});
}

// Takes only vertical scrolls of the full width, since the ring can turn whole rows alone.
// Scrolling rows 0 to 2 down by 1 turns order 0, 1, 2 into 1, 2, 0, and the reused stored row 0 is
// cleared as the new bottom row.
bool ScreenMirror::scrollRect(int top, int bottom, int left, int right, int down, int rightward) {
  if (rightward != 0 || left != 0 || right != cols_) return false;
  top = std::clamp(top, 0, rows_);
  bottom = std::clamp(bottom, top, rows_);
  std::vector<int>& order = current().order;
  const int height = bottom - top;
  // A scroll by more than the height clears the whole region, and the limit keeps the rotation
  // inside it.
  const int n = std::min(std::abs(down), height);
  if (down > 0) {
    std::rotate(order.begin() + top, order.begin() + top + n, order.begin() + bottom);
    for (int r = bottom - n; r < bottom; ++r) clearRow(row(r), 0, cols_);
  } else {
    std::rotate(order.begin() + top, order.begin() + bottom - n, order.begin() + bottom);
    for (int r = top; r < top + n; ++r) clearRow(row(r), 0, cols_);
  }
  return true;
}

void ScreenMirror::moveRect(int dTop, int dLeft, int sTop, int sBottom, int sLeft, int sRight) {
  sTop = std::clamp(sTop, 0, rows_);
  // Cuts the source so that the target fits as well: with 24 rows, moving from row 3 to row 5 ends
  // the source at 22, and rows 3 to 21 land on 5 to 23.
  sBottom = std::clamp(sBottom, sTop, std::min(rows_, rows_ - dTop + sTop));
  sLeft = std::clamp(sLeft, 0, cols_);
  sRight = std::clamp(sRight, sLeft, std::min(cols_, cols_ - dLeft + sLeft));
  if (dTop < 0 || dLeft < 0) return;
  const int w = sRight - sLeft;
  // Source and target may overlap, so the cells are copied out before any is overwritten.
  std::vector<Stored> copy;
  copy.reserve(static_cast<size_t>(w) * (sBottom - sTop));
  for (int r = sTop; r < sBottom; ++r) copy.insert(copy.end(), row(r) + sLeft, row(r) + sRight);
  for (int r = 0; r < sBottom - sTop; ++r) {
    std::copy(copy.begin() + r * w, copy.begin() + (r + 1) * w, row(dTop + r) + dLeft);
  }
}

void ScreenMirror::erase(int top, int bottom, int left, int right) {
  for (int r = std::max(top, 0); r < std::min(bottom, rows_); ++r) {
    clearRow(row(r), std::max(left, 0), std::min(right, cols_));
  }
}

void ScreenMirror::setAlt(bool on) {
  // Entering twice must neither save the alternate screen's cursor as the main one nor erase the
  // screen again.
  if (on == alt_) return;
  if (on) {
    mainCursorRow_ = cursorRow_;
    mainCursorCol_ = cursorCol_;
  }
  // Has to change before current() is used below, or the main screen would be erased.
  alt_ = on;
  if (on) {
    // The alternate screen starts erased in the default colours.
    for (Stored& c : current().cells) c = Stored{0, 0, 1};
  }
}

void ScreenMirror::resize(int rows, int cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  if (rows == rows_ && cols == cols_) return;
  for (Screen& s : screens_) {
    Screen n;
    n.cells.assign(static_cast<size_t>(rows) * cols, Stored{0, 0, 1});
    n.order.resize(rows);
    for (int r = 0; r < rows; ++r) n.order[r] = r;
    // Copies through the old order with the old sizes, so the new ring starts unturned; rows_ and
    // cols_ may change only after this loop.
    for (int r = 0; r < std::min(rows, rows_); ++r) {
      const Stored* from = &s.cells[s.order[r] * cols_];
      std::copy(from, from + std::min(cols, cols_), &n.cells[static_cast<size_t>(r) * cols]);
    }
    s = std::move(n);
  }
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  VTermPos at;
  vterm_state_get_cursorpos(state_, &at);
  cursorRow_ = std::clamp(at.row, 0, rows - 1);
  cursorCol_ = std::clamp(at.col, 0, cols - 1);
  // The emulator keeps a scroll region through a resize, and its cursor
  // can then leave the screen: the region goes, as on terminals.
  if (scanner_.setSize(rows, cols)) {
    // ESC[r also sends the cursor home, so the second sequence puts it back.
    const std::string reset =
        "\x1b[r\x1b[" + std::to_string(cursorRow_ + 1) + ";" + std::to_string(cursorCol_ + 1) + "H";
    vterm_input_write(vt_, reset.data(), reset.size());
  }
  keepCursorOnScreen();
}

// Expects a cell with a character: paintScreen() deals with erased cells and wide tails first.
void ScreenMirror::appendCell(std::string& out, const Stored& cell) const {
  if (cell.ch >= kMarks && cell.ch != kWideTail) {
    for (char32_t c : marks_[cell.ch - kMarks]) {
      if (c == 0) break;
      AppendChar(out, c, utf8_);
    }
  } else {
    AppendChar(out, cell.ch, utf8_);
  }
}

void ScreenMirror::paintScreen(const Screen& s, std::string& out) const {
  // Matches the reset written next, so cells in the default pen need no sequence of their own.
  uint64_t shown = 0;
  out += "\x1b[0m";
  for (int r = 0; r < rows_; ++r) {
    out += CursorTo(r, 0);
    const Stored* cells = &s.cells[s.order[r] * cols_];
    for (int c = 0; c < cols_; ++c) {
      const Stored& cell = cells[c];
      // The wide character before it has already moved the cursor over this column.
      if (cell.ch == kWideTail) continue;
      if (cell.pen != shown) {
        out += Sgr(UnpackPen(cell.pen));
        shown = cell.pen;
      }
      if (cell.ch == 0) {
        // A run of erased cells is erased again: the cells stay empty.
        int n = 1;
        while (c + n < cols_ && cells[c + n].ch == 0 && cells[c + n].pen == cell.pen) ++n;
        // X erases without moving the cursor, so C steps over the same n cells.
        out += "\x1b[" + std::to_string(n) + "X\x1b[" + std::to_string(n) + "C";
        c += n - 1;
        continue;
      }
      appendCell(out, cell);
    }
  }
  out += "\x1b[0m";
}

// The order matters: modes are reset first so that insert mode, a region or wrapping cannot bend
// the painting, and they are set again once the cells are drawn. The cursor follows the region,
// and the pen comes last because painting changes it.
std::string ScreenMirror::repaint() const {
  std::string out = kResetModes;
  const TerminalModes& m = scanner_.modes();
  if (alt_) {
    out += "\x1b[?1049l";
    paintScreen(screens_[0], out);
    // Entering the alternate screen saves the cursor, so it is first put where the main screen
    // should find it on return.
    out += CursorTo(mainCursorRow_, mainCursorCol_);
    out += "\x1b[?1049h";
    paintScreen(screens_[1], out);
  } else {
    paintScreen(screens_[0], out);
  }
  if (reverseVideo_) out += "\x1b[?5h";
  out += "\x1b[?7h";
  out += OutputScanner::modeBytes(m);
  out += OutputScanner::regionBytes(m);
  const int top = m.originMode && m.scrollTop > 0 ? m.scrollTop - 1 : 0;
  out += CursorTo(cursorRow_ - top, cursorCol_);
  const bool defaultShape = cursorShape_ == 1 && cursorBlink_;
  // Blinking shapes are odd and steady ones even: a blinking bar is 3 * 2 - 1 = 5, a steady
  // underline 4. A blinking block is sent as 0, the terminal's default.
  const int shape = defaultShape ? 0 : cursorShape_ * 2 - (cursorBlink_ ? 1 : 0);
  out += "\x1b[" + std::to_string(shape) + " q";
  out += cursorVisible_ ? "\x1b[?25h" : "\x1b[?25l";
  out += Sgr(pen);
  return out;
}

}  // namespace calvora::resident
