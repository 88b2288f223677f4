// CellBuffer -> terminal bytes (ECMA-48 / xterm), as a minimal diff.
//
// Pure: render() maps (what the terminal shows, what it should show, the
// cursor before and after, options) to bytes. Only changed cells are written;
// the cursor goes to the next change by the cheapest of re-writing the cells
// between, a forward move (CUF) or an absolute move (CUP). The attribute of
// the terminal is not known at the start of a frame: the first cell written
// sets it in full.
#pragma once
#include <cstdint>
#include <string>

#include "platform/terminal/cell_buffer.h"
#include "platform/terminal/screen_mode.h"

namespace calvora {

struct RenderOptions {
  ScreenMode mode = ScreenMode::Colour;
  bool utf8 = true;
  CursorStyle cursor_style = CursorStyle::Decscusr;
};

// What the terminal currently has: its cursor (x < 0: position unknown) and
// the attribute in effect (-1: unknown).
struct TerminalScreenState {
  CursorState cursor{-1, -1, false, CursorShape::Underline};
  int attr = -1;
  bool cursor_known = false;  // visibility and shape known
};

class ScreenRenderer {
 public:
  // Appends the bytes that turn the terminal from `prev` (nullptr or another
  // size: unknown, so it is cleared and drawn in full) to `next` with the cursor
  // at `next_cursor`. `state` is what the terminal has before; it is updated to
  // what it has after.
  static void renderState(std::string& out, const CellBuffer* prev, const CellBuffer& next,
                          TerminalScreenState& state, const CursorState& next_cursor,
                          const RenderOptions& options);
  // The two halves of renderState: the cells (the cursor is left where the
  // writing ended, as `state` says), then the cursor.
  static void renderCells(std::string& out, const CellBuffer* prev, const CellBuffer& next,
                          TerminalScreenState& state, const RenderOptions& options);
  static void renderCursor(std::string& out, const CellBuffer& shown, TerminalScreenState& state,
                           const CursorState& next_cursor, const RenderOptions& options);

  // Bytes that turn the terminal from `prev` (nullptr or a different size:
  // unknown, so everything is drawn after clearing) to `next`, and the cursor
  // from `prev_cursor` (ignored when prev is unknown) to `next_cursor`.
  static std::string render(const CellBuffer* prev, const CellBuffer& next, const CursorState& prev_cursor,
                            const CursorState& next_cursor, const RenderOptions& options);
  // Appends to `out` instead (no allocation when it has room).
  static void renderTo(std::string& out, const CellBuffer* prev, const CellBuffer& next,
                       const CursorState& prev_cursor, const CursorState& next_cursor,
                       const RenderOptions& options);

  // The SGR sequence that sets PC attribute `attr` in full, e.g. "\x1b[97;44m".
  static std::string sgrFor(uint8_t attr, ScreenMode mode);
  // The bytes of one CP437 cell character.
  static void appendGlyph(std::string& out, uint8_t ch, bool utf8);
};

}  // namespace calvora
