// Palettes. A view's palette maps its colour indexes (1-based) into its
// owner's palette; the chain ends at the application, whose palette holds
// PC text attributes. A view without a palette passes indexes through.
//
// Application palette layout (71 entries):
//   1       desktop background
//   2-7     menu: normal, disabled, shortcut, selected, selected disabled,
//           selected shortcut
//   8-15    blue window:  frame passive, frame active, frame icon, scroll bar
//           page, scroll bar controls, scroller normal, scroller selected,
//           reserved
//   16-23   cyan window (same roles)
//   24-31   gray window (same roles)
//   32-63   dialog: the 32 entries of kDialogPalette's roles, below
//   64-71   help window: frame passive, frame active, frame icon, scroll bar
//           page, scroll bar controls, normal text, keyword, selected keyword
//
// Dialog palette roles (index: role): 1 frame passive, 2 frame active,
// 3 frame icon, 4 scroll bar page, 5 scroll bar controls, 6 static text,
// 7 label normal, 8 label highlighted, 9 label shortcut, 10 button normal,
// 11 button default, 12 button selected, 13 button disabled, 14 button
// shortcut, 15 button shadow, 16 cluster normal, 17 cluster selected,
// 18 cluster shortcut, 19 input normal, 20 input selected, 21 input arrows,
// 22 history button, 23 history sides, 24 history bar page, 25 history bar
// controls, 26 list normal, 27 list focused, 28 list selected, 29 list
// divider, 30 information pane, 31 cluster disabled, 32 reserved.
#pragma once
#include <cstdint>
#include <vector>

namespace calvora::tui {

using Palette = std::vector<uint8_t>;

inline constexpr int kAppPaletteSize = 71;

// Which application palette a screen uses.
enum class PaletteKind : uint8_t { Color = 0, BlackWhite = 1, Monochrome = 2 };

// The three default application palettes (71 entries each).
const Palette& defaultAppPalette(PaletteKind kind);

// Window palettes (8 entries) onto the blue, cyan and gray window ranges.
const Palette& blueWindowPalette();
const Palette& cyanWindowPalette();
const Palette& grayWindowPalette();
// The dialog palette: 32 entries onto 32-63.
const Palette& dialogPalette();

// Attribute shown for an index that no palette maps (a program error made
// visible instead of a crash).
inline constexpr uint8_t kErrorAttr = 0xCF;

}  // namespace calvora::tui
