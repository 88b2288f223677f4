// Help contexts of the printer setup: the number each of its views carries
// in helpCtx and the topic of CALVORA.HLP that F1 shows for it (the help
// source names every topic with exactly these numbers; a test checks that
// each has one). The help window and message boxes share the planner's.
#pragma once
#include <cstdint>

namespace calvora::setup {

inline constexpr uint16_t hcSetupDesktop = 90;  // nothing focused
inline constexpr uint16_t hcPrinterDefDialog = 91;
inline constexpr uint16_t hcOtherParmsDialog = 92;
inline constexpr uint16_t hcPrintAboutDialog = 93;
inline constexpr uint16_t hcWriteProgram = 94;
inline constexpr uint16_t hcSetupQuit = 95;
inline constexpr uint16_t hcSetupFileMenu = 96;
inline constexpr uint16_t hcSetupPrinterMenu = 97;
inline constexpr uint16_t hcSetupHelpMenu = 98;
inline constexpr uint16_t hcSetupHelp = 99;  // the help command itself
inline constexpr uint16_t hcSelectPrinter = 224;

// Every context above, for the check that each has a help topic: a new
// context goes into this list too.
inline constexpr uint16_t kSetupHelpContexts[] = {
    hcSetupDesktop,  hcPrinterDefDialog, hcOtherParmsDialog, hcPrintAboutDialog, hcWriteProgram,  hcSetupQuit,
    hcSetupFileMenu, hcSetupPrinterMenu, hcSetupHelpMenu,    hcSetupHelp,        hcSelectPrinter,
};

}  // namespace calvora::setup
