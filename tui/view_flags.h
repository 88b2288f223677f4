// Flag families of views: state (sf), options (of), grow modes (gf), drag
// modes (dm) and help contexts (hc).
#pragma once
#include <cstdint>

namespace calvora::tui {

// View::state.
inline constexpr uint16_t sfVisible = 0x0001;
inline constexpr uint16_t sfCursorVis = 0x0002;
inline constexpr uint16_t sfCursorIns = 0x0004;  // block cursor (overwrite mode)
inline constexpr uint16_t sfShadow = 0x0008;
inline constexpr uint16_t sfActive = 0x0010;    // in the active window
inline constexpr uint16_t sfSelected = 0x0020;  // current view of its owner
inline constexpr uint16_t sfFocused = 0x0040;   // selected, and every owner too
inline constexpr uint16_t sfDragging = 0x0080;
inline constexpr uint16_t sfDisabled = 0x0100;
inline constexpr uint16_t sfModal = 0x0200;
inline constexpr uint16_t sfDefault = 0x0400;
inline constexpr uint16_t sfExposed = 0x0800;  // visible and in the application

// View::options.
inline constexpr uint16_t ofSelectable = 0x0001;
inline constexpr uint16_t ofTopSelect = 0x0002;   // selecting brings it to the front
inline constexpr uint16_t ofFirstClick = 0x0004;  // the selecting click is handled too
inline constexpr uint16_t ofFramed = 0x0008;
inline constexpr uint16_t ofPreProcess = 0x0010;   // sees focused events before the current view
inline constexpr uint16_t ofPostProcess = 0x0020;  // sees focused events after the current view
inline constexpr uint16_t ofBuffered = 0x0040;
inline constexpr uint16_t ofTileable = 0x0080;
inline constexpr uint16_t ofCenterX = 0x0100;
inline constexpr uint16_t ofCenterY = 0x0200;
inline constexpr uint16_t ofCentered = 0x0300;
inline constexpr uint16_t ofValidate = 0x0400;  // valid(cmReleasedFocus) before losing focus

// View::growMode: which edges follow the owner's growth.
inline constexpr uint8_t gfGrowLoX = 0x01;
inline constexpr uint8_t gfGrowLoY = 0x02;
inline constexpr uint8_t gfGrowHiX = 0x04;
inline constexpr uint8_t gfGrowHiY = 0x08;
inline constexpr uint8_t gfGrowAll = 0x0F;
inline constexpr uint8_t gfGrowRel = 0x10;  // proportional (windows on a resized desktop)

// View::dragMode.
inline constexpr uint8_t dmDragMove = 0x01;
inline constexpr uint8_t dmDragGrow = 0x02;
inline constexpr uint8_t dmLimitLoX = 0x10;
inline constexpr uint8_t dmLimitLoY = 0x20;
inline constexpr uint8_t dmLimitHiX = 0x40;
inline constexpr uint8_t dmLimitHiY = 0x80;
inline constexpr uint8_t dmLimitAll = 0xF0;

// Help contexts (View::helpCtx).
inline constexpr uint16_t hcNoContext = 0;
inline constexpr uint16_t hcDragging = 1;

// Group::phase while a focused event is routed.
enum class Phase : uint8_t { Focused, PreProcess, PostProcess };

}  // namespace calvora::tui
