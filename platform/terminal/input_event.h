// What the terminal layer delivers to the framework: keys as PC key codes
// (scan code * 256 + character, as the BIOS gives them) with the shift state,
// mouse actions in cell coordinates, and a resize notice.
#pragma once
#include <cstdint>

namespace calvora {

// Shift-state bits, as the BIOS keeps them. A terminal's Shift counts as left.
inline constexpr uint8_t kShiftRight = 0x01;
inline constexpr uint8_t kShiftLeft = 0x02;
inline constexpr uint8_t kShiftCtrl = 0x04;
inline constexpr uint8_t kShiftAlt = 0x08;

// Mouse button bits.
inline constexpr uint8_t kMouseLeft = 0x01;
inline constexpr uint8_t kMouseRight = 0x02;
inline constexpr uint8_t kMouseMiddle = 0x04;

enum class InputKind : uint8_t { None, Key, MouseDown, MouseUp, MouseMove, MouseAuto, MouseWheel, Resize };

struct InputEvent {
  InputKind kind = InputKind::None;
  uint16_t key_code = 0;  // Key: scan * 256 + character
  uint8_t shift = 0;      // Key and mouse: shift-state bits
  int x = 0, y = 0;       // mouse: cell position (0-based)
  uint8_t buttons = 0;    // mouse: buttons held (down/move/auto) or changed (up)
  bool double_click = false;
  int wheel = 0;              // MouseWheel: -1 up, +1 down
  int width = 0, height = 0;  // Resize: new size in cells
};

}  // namespace calvora
