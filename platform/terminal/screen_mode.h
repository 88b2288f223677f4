// How the cell attributes reach the terminal, and the cursor's look.
#pragma once
#include <cstdint>

namespace calvora {

// Colour: 16 colours, the blink bit as a bright background. BlackWhite: the
// same, each colour turned to the nearest of black, dark grey, light grey and
// white. Monochrome: attributes as a monochrome adapter shows them (bold,
// underline, reverse, invisible), no colour at all.
enum class ScreenMode : uint8_t { Colour, BlackWhite, Monochrome };

enum class CursorShape : uint8_t { Underline, Block };

// How to ask for a cursor shape: DECSCUSR (xterm and most), the Linux console's
// own sequence, or not at all.
enum class CursorStyle : uint8_t { Decscusr, LinuxConsole, None };

struct CursorState {
  int x = 0, y = 0;
  bool visible = false;
  CursorShape shape = CursorShape::Underline;
  bool operator==(const CursorState&) const = default;
};

}  // namespace calvora
