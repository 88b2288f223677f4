// Command codes of the printer setup and the keys of its views in
// CALVORA.REZ. Its menu bar and status line bind keys to these codes, so
// the numbers never change.
#pragma once
#include <cstdint>

namespace calvora::setup {

inline constexpr uint16_t cmPrinterDefinition = 205;  // "PrinterDefDialog"
inline constexpr uint16_t cmWriteProgram = 221;       // the body back into the planner
inline constexpr uint16_t cmOtherParameters = 223;    // "OtherParmsDialog"
inline constexpr uint16_t cmSelectPrinter = 224;      // "Select Printer" over CALVSET.REZ
inline constexpr uint16_t cmPrintAbout = 1002;        // "PrintAboutDialog"

inline constexpr const char* kPrintMenuBarKey = "PrintMenuBar";
inline constexpr const char* kPrintStatusLineKey = "PrintStatusLine";
inline constexpr const char* kPrinterDefDialogKey = "PrinterDefDialog";
inline constexpr const char* kOtherParmsDialogKey = "OtherParmsDialog";
inline constexpr const char* kPrintAboutDialogKey = "PrintAboutDialog";

}  // namespace calvora::setup
