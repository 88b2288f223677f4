// The mirror of the hosted screen: what the real terminal shows of the
// hosted program, kept so that it can be painted again exactly after a
// pop-up. An emulator's state layer (parser, cursor, pen, modes) calls back
// into a grid of our own; the scanner in front of it follows the modes the
// emulator does not report.
//
// Invariants
// 1. Each screen (main and alternate) is a ring of rows: `order` maps a
//    screen row to a stored row, so a scroll of whole rows turns the ring
//    and moves no cell.
// 2. A cell shows up to kMaxChars code points (a base and its combining
//    marks); chars[0] == 0 is an erased cell, kWideTail the right half of a
//    wide character. Stored, a cell is 16 bytes: the pen packed in 64 bits
//    and one code point, or the index of its marks in a table that is
//    rebuilt from the cells when it outgrows them.
// 4. Runs of printable ASCII that end before the last column are written
//    straight into the cells while the scanner says they draw plainly; the
//    emulator is moved over them and draws the last one itself, so its
//    cursor, pending wrap and combining state stay what they would be.
// 3. repaint() turns any terminal in its initial modes into the state the
//    mirror holds: both screens' cells, the alternate screen when it is in
//    use, the modes, the cursor, its shape and visibility, and the pen.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resident/output_scanner.h"

struct VTerm;
struct VTermState;

namespace calvora::resident {

inline constexpr int kMaxChars = 6;
inline constexpr char32_t kWideTail = 0xFFFFFFFF;

struct MirrorColor {
  uint8_t kind = 0;             // 0 default, 1 indexed, 2 RGB
  uint8_t a = 0, b = 0, c = 0;  // index in a, or red, green, blue
  bool operator==(const MirrorColor&) const = default;
};

struct MirrorPen {
  MirrorColor fg, bg;
  uint8_t underline = 0;  // 0-3: none, single, double, curly
  uint8_t font = 0;
  bool bold = false, italic = false, blink = false, reverse = false, conceal = false, strike = false;
  bool operator==(const MirrorPen&) const = default;
};

struct MirrorCell {
  char32_t chars[kMaxChars] = {};
  uint8_t width = 1;
  MirrorPen pen;
};

class ScreenMirror {
 public:
  // `utf8`: the hosted program writes UTF-8 (else one byte a character).
  ScreenMirror(int rows, int cols, bool utf8 = true);
  ~ScreenMirror();
  ScreenMirror(const ScreenMirror&) = delete;
  ScreenMirror& operator=(const ScreenMirror&) = delete;

  // Bytes the hosted program wrote.
  void feed(std::string_view bytes);
  // Whether printable runs may go straight into the cells (invariant 4;
  // on by default). Off, every byte goes through the emulator.
  void setDirectText(bool on) { directText_ = on; }
  // A new window size (cells kept from the top left).
  void resize(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // The cell at (row, col) of the screen in use.
  MirrorCell cell(int row, int col) const;
  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return alt_; }
  const TerminalModes& modes() const { return scanner_.modes(); }
  // Between sequences and whole characters: a pop-up may draw now.
  bool atGround() const { return scanner_.atGround(); }

  // The bytes that paint the mirror's state on the real terminal.
  std::string repaint() const;

  // --- from the emulator's state layer ---
  void putGlyph(const uint32_t* chars, int width, int row, int col);
  void moveCursor(int row, int col, bool visible);
  bool scrollRect(int top, int bottom, int left, int right, int down, int rightward);
  void moveRect(int dTop, int dLeft, int sTop, int sBottom, int sLeft, int sRight);
  void erase(int top, int bottom, int left, int right);
  void setAlt(bool on);
  // After a change of `pen`.
  void penChanged();
  MirrorPen pen;
  bool cursorVisible_ = true;
  bool cursorBlink_ = true;
  int cursorShape_ = 1;  // 1 block, 2 underline, 3 bar
  bool reverseVideo_ = false;

 private:
  struct Stored {
    uint64_t pen;  // PackPen
    char32_t ch;   // a code point, kWideTail, or kMarks + index in marks_
    uint8_t width;
  };
  struct Screen {
    std::vector<Stored> cells;  // rows * cols, stored rows
    std::vector<int> order;     // screen row -> stored row
  };
  Stored* row(int r) { return &current().cells[current().order[r] * cols_]; }
  const Stored* row(int r) const {
    const Screen& s = alt_ ? screens_[1] : screens_[0];
    return &s.cells[s.order[r] * cols_];
  }
  Screen& current() { return alt_ ? screens_[1] : screens_[0]; }
  void paintScreen(const Screen& s, std::string& out) const;
  void appendCell(std::string& out, const Stored& cell) const;
  void clearRow(Stored* r, int left, int right);
  void toEmulator(std::string_view bytes, bool text);
  void write(const char* bytes, size_t n, bool text);
  void writeText(std::string_view text);
  char32_t keepMarks(const uint32_t* chars);
  void repeatLast(uint64_t n);
  void keepCursorOnScreen();
  void collectMarks();

  int rows_, cols_;
  Screen screens_[2];
  std::vector<std::array<char32_t, kMaxChars>> marks_;
  std::array<char32_t, kMaxChars> last_{};  // the last character drawn, with its marks
  int lastWidth_ = 1;                       // and its width in cells
  uint64_t packedPen();
  uint64_t packedPen_ = 0;
  bool penChanged_ = false;
  bool directText_ = true;
  bool alt_ = false;
  int cursorRow_ = 0, cursorCol_ = 0;
  int mainCursorRow_ = 0, mainCursorCol_ = 0;  // where the main screen's cursor was saved
  bool utf8_;
  VTerm* vt_ = nullptr;
  VTermState* state_ = nullptr;
  OutputScanner scanner_;
};

}  // namespace calvora::resident
