// The eleven control texts of a printer definition. Every record that holds
// them (the configuration block's printer definition, stream kind 344's
// record, the printer setup's edit record) keeps them in this order.
#pragma once
#include <array>
#include <cstdint>

namespace calvora {

enum class PrinterCode : uint8_t {
  Landscape,
  Portrait,
  SixLpi,
  EightLpi,
  BoldOn,
  BoldOff,
  UnderlineOn,
  UnderlineOff,
  Pitch10,
  Pitch12,
  Pitch16,
};
inline constexpr int kPrinterCodeCount = 11;

// Every code, in the records' order.
inline constexpr std::array<PrinterCode, kPrinterCodeCount> kAllPrinterCodes = {
    PrinterCode::Landscape, PrinterCode::Portrait, PrinterCode::SixLpi,      PrinterCode::EightLpi,
    PrinterCode::BoldOn,    PrinterCode::BoldOff,  PrinterCode::UnderlineOn, PrinterCode::UnderlineOff,
    PrinterCode::Pitch10,   PrinterCode::Pitch12,  PrinterCode::Pitch16,
};

}  // namespace calvora
