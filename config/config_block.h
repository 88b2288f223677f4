// Typed access to a configuration block (layout in config_layout.h): the one
// carried in this executable (Config()), or any 598-byte image, such as the
// block the setup program edits inside the planner's file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_layout.h"
#include "config/printer_code.h"
#include "platform/terminal/input_event.h"

namespace calvora {

// Shift-state bits of the hot key's high byte: the BIOS bits kShiftRight,
// kShiftLeft, kShiftCtrl and kShiftAlt of the terminal layer.

// A view of 598 bytes it does not own. Reads never fail: a damaged length
// byte reads as the field's maximum. Setters cut texts to the field's maximum
// and leave the bytes beyond a text's length as they were.
class ConfigBlock {
 public:
  static constexpr size_t kSize = config_layout::kBlockSize;

  explicit ConfigBlock(uint8_t* bytes) : p_(bytes) {}
  uint8_t* data() const { return p_; }

  // True when the first 17 bytes are the identification text.
  bool HasIdentification() const;

  std::array<uint8_t, 4> Reserved1() const;
  uint8_t Reserved2() const { return p_[config_layout::kReserved2]; }

  std::string PrinterName() const;
  void SetPrinterName(std::string_view name);

  std::string Code(PrinterCode which) const;
  void SetCode(PrinterCode which, std::string_view code);
  std::string LandscapeCode() const { return Code(PrinterCode::Landscape); }
  std::string PortraitCode() const { return Code(PrinterCode::Portrait); }
  std::string SixLpiCode() const { return Code(PrinterCode::SixLpi); }
  std::string EightLpiCode() const { return Code(PrinterCode::EightLpi); }
  std::string BoldOnCode() const { return Code(PrinterCode::BoldOn); }
  std::string BoldOffCode() const { return Code(PrinterCode::BoldOff); }
  std::string UnderlineOnCode() const { return Code(PrinterCode::UnderlineOn); }
  std::string UnderlineOffCode() const { return Code(PrinterCode::UnderlineOff); }
  std::string Pitch10Code() const { return Code(PrinterCode::Pitch10); }
  std::string Pitch12Code() const { return Code(PrinterCode::Pitch12); }
  std::string Pitch16Code() const { return Code(PrinterCode::Pitch16); }

  // Inches. Setters return false, changing nothing, for a value the 6-byte
  // real cannot hold.
  double PaperWidth() const;
  double PaperLength() const;
  bool SetPaperWidth(double inches);
  bool SetPaperLength(double inches);

  int16_t Columns10Cpi() const;
  int16_t Columns12Cpi() const;
  int16_t Columns16Cpi() const;
  void SetColumns10Cpi(int16_t n);
  void SetColumns12Cpi(int16_t n);
  void SetColumns16Cpi(int16_t n);

  // Any non-zero byte counts as set; the setter stores 0 or 1.
  bool PrinterCodesOn() const { return p_[config_layout::kPrinterCodesOn] != 0; }
  void SetPrinterCodesOn(bool on) { p_[config_layout::kPrinterCodesOn] = on ? 1 : 0; }

  // Seconds since midnight.
  int32_t DayStartTime() const;
  int32_t DayEndTime() const;
  void SetDayStartTime(int32_t seconds);
  void SetDayEndTime(int32_t seconds);

  // Low byte scan code, high byte shift state.
  uint16_t HotKey() const;
  uint8_t HotKeyScanCode() const { return static_cast<uint8_t>(HotKey() & 0xFF); }
  uint8_t HotKeyShiftState() const { return static_cast<uint8_t>(HotKey() >> 8); }
  void SetHotKey(uint16_t key);

  std::string SwapDirectory() const;
  void SetSwapDirectory(std::string_view dir);

 private:
  uint8_t* p_;
};

// The block carried in this executable, as the file held it at start. The
// planner changes only PrinterCodesOn in it, and never writes it back.
ConfigBlock Config();

// The 17 bytes of the identification text (length byte included), taken from
// this executable's own block: the only copy of that text in the file.
const uint8_t* ConfigIdentification();

}  // namespace calvora
