// Registration numbers of the framework's streamable kinds: one table. The
// program's own kinds (200 and up, 300 and up, 398-400) are registered by the
// folders that own them; numbers here must not change, stored resource and
// desktop files rely on them.
#pragma once
#include <cstdint>

namespace calvora::tui {

// Views.
inline constexpr uint16_t kViewKind = 1;
inline constexpr uint16_t kFrameKind = 2;
inline constexpr uint16_t kScrollBarKind = 3;
inline constexpr uint16_t kScrollerKind = 4;
inline constexpr uint16_t kListViewerKind = 5;
inline constexpr uint16_t kGroupKind = 6;
inline constexpr uint16_t kWindowKind = 7;
// Dialogs and their controls.
inline constexpr uint16_t kDialogKind = 10;
inline constexpr uint16_t kInputLineKind = 11;
inline constexpr uint16_t kButtonKind = 12;
inline constexpr uint16_t kClusterKind = 13;
inline constexpr uint16_t kRadioButtonsKind = 14;
inline constexpr uint16_t kCheckBoxesKind = 15;
inline constexpr uint16_t kListBoxKind = 16;
inline constexpr uint16_t kStaticTextKind = 17;
inline constexpr uint16_t kLabelKind = 18;
inline constexpr uint16_t kHistoryKind = 19;
inline constexpr uint16_t kParamTextKind = 20;
// The colour dialog and its parts.
inline constexpr uint16_t kColorSelectorKind = 21;
inline constexpr uint16_t kMonoSelectorKind = 22;
inline constexpr uint16_t kColorDisplayKind = 23;
inline constexpr uint16_t kColorGroupListKind = 24;
inline constexpr uint16_t kColorItemListKind = 25;
inline constexpr uint16_t kColorDialogKind = 26;
// Application background and desktop.
inline constexpr uint16_t kBackgroundKind = 30;
inline constexpr uint16_t kDesktopKind = 31;
// Menus and the status line.
inline constexpr uint16_t kMenuBarKind = 40;
inline constexpr uint16_t kMenuBoxKind = 41;
inline constexpr uint16_t kStatusLineKind = 42;
// Collections.
inline constexpr uint16_t kTextCollectionKind = 50;
// The standard file dialog and its parts.
inline constexpr uint16_t kFileInputLineKind = 60;
inline constexpr uint16_t kFileCollectionKind = 61;
inline constexpr uint16_t kFileListKind = 62;
inline constexpr uint16_t kFileInfoPaneKind = 63;
inline constexpr uint16_t kFileDialogKind = 64;
inline constexpr uint16_t kDirCollectionKind = 65;
inline constexpr uint16_t kDirListBoxKind = 66;
inline constexpr uint16_t kChDirDialogKind = 67;
// Help.
inline constexpr uint16_t kHelpWindowKind = 10000;
inline constexpr uint16_t kHelpViewerKind = 10001;
// Calendar, calculator, file viewer.
inline constexpr uint16_t kCalendarViewKind = 10020;
inline constexpr uint16_t kCalendarWindowKind = 10021;
inline constexpr uint16_t kCalcDisplayKind = 10040;
inline constexpr uint16_t kCalculatorKind = 10041;
inline constexpr uint16_t kMouseDialogKind = 10060;
inline constexpr uint16_t kClickTesterKind = 10061;
inline constexpr uint16_t kFileViewerKind = 10080;
inline constexpr uint16_t kFileWindowKind = 10081;
// Status gadgets.
inline constexpr uint16_t kClockViewKind = 10100;
inline constexpr uint16_t kHeapViewKind = 10101;

}  // namespace calvora::tui
