/*
 * Builds the program's block of printer and planner settings at compile time and gives typed
 * access to its bytes. Config() hands out a ConfigBlock over the one static block, and each getter
 * decodes its field from those bytes on the spot, so a setter's change shows in the next read
 * through any view of the same bytes. Offsets and text maxima come from config_layout, which the
 * compile-time builder and the run-time accessors share, so both must agree on one layout. The
 * setters change bytes in memory and write no file.
 */
#include "config/config_block.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "datetime/real6.h"
#include "datetime/text_field.h"
#include "platform/bytes.h"

namespace calvora {
namespace {

using namespace config_layout;

// The block as delivered, built at compile time so that the executable holds
// it as initialised data and no other copy of its bytes (the identification
// text above all: the setup program finds the block by it) exists in the file.
struct BlockBytes {
  // A plain byte array, so no padding can shift a field: an index here is the field's offset from
  // the start of the block.
  uint8_t b[kBlockSize];
};

consteval void PutText(BlockBytes& block, TextLayout field, std::string_view text) {
  block.b[field.offset] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    block.b[field.offset + 1 + i] = static_cast<uint8_t>(text[i]);
  }
}

// Copies the bytes in the order given, so multi-byte values must be listed low byte first.
consteval void PutBytes(BlockBytes& block, size_t offset, std::initializer_list<uint8_t> bytes) {
  for (uint8_t v : bytes) block.b[offset++] = v;
}

// Starts from an all-zero block, so bytes that no call below writes stay zero.
consteval BlockBytes DeliveredBlock() {
  BlockBytes block{};
  // The trailing blanks count: they bring the text to 16 characters, and the length byte is 16.
  PutText(block, {0, 16}, "Printer Codes   ");
  PutText(block, kPrinterName, "LaserJet II");
  PutText(block, kLandscapeCode, "\033&l1O\033(10U");
  PutText(block, kPortraitCode, "\033&l0O\033(10U");
  // A 6-byte real has its exponent first, biased by 129, and its top mantissa bits last: 0x84
  // gives 2^3, 0x08 gives 1 + 8/128, and 8 * 1.0625 = 8.5.
  PutBytes(block, kPaperWidth, {0x84, 0, 0, 0, 0, 0x08});   // 8.5
  PutBytes(block, kPaperLength, {0x84, 0, 0, 0, 0, 0x30});  // 11.0
  PutText(block, kSixLpiCode, "\033&l6D");
  PutText(block, kEightLpiCode, "\033&l8D");
  PutBytes(block, kColumns10Cpi, {80, 0});
  PutBytes(block, kColumns12Cpi, {88, 0});
  PutBytes(block, kColumns16Cpi, {132, 0});
  PutText(block, kBoldOnCode, "\033(s3B");
  PutText(block, kBoldOffCode, "\033(s0B");
  PutText(block, kUnderlineOnCode, "\033&dD");
  PutText(block, kUnderlineOffCode, "\033&d@");
  PutText(block, kPitch10Code, "\033(s10H");
  PutText(block, kPitch12Code, "\033(s12H");
  PutText(block, kPitch16Code, "\033(s16.66H");
  PutBytes(block, kPrinterCodesOn, {1});
  // Low byte first: 0x5460 = 84 * 256 + 96 = 21600 seconds after midnight.
  PutBytes(block, kDayStartTime, {0x60, 0x54, 0, 0});   // 21600 = 6:00
  PutBytes(block, kDayEndTime, {0x40, 0x19, 0x01, 0});  // 72000 = 20:00
  PutBytes(block, kHotKey, {0x0F, 0x08});               // Tab with Alt
  PutText(block, kSwapDirectory, "C:\\");
  return block;
}

// Writable, so that it lands in the file's data as it stands; `used`, so that
// the linker keeps it.
[[gnu::used]] alignas(16) constinit BlockBytes g_block = DeliveredBlock();

// Indexed by the numeric value of PrinterCode, so the order here must follow the enumerators; a
// swapped pair would compile and send the wrong code.
constexpr TextLayout kCodeFields[kPrinterCodeCount] = {
    kLandscapeCode,   kPortraitCode,     kSixLpiCode,  kEightLpiCode, kBoldOnCode,  kBoldOffCode,
    kUnderlineOnCode, kUnderlineOffCode, kPitch10Code, kPitch12Code,  kPitch16Code,
};

std::string GetText(const uint8_t* p, TextLayout field) { return GetTextField(p + field.offset, field.max); }
void SetText(uint8_t* p, TextLayout field, std::string_view text) {
  PutTextField(p + field.offset, field.max, text);
}

}  // namespace

ConfigBlock Config() {
  uint8_t* p = g_block.b;
  // Hides where p points: every read of a field must go to the bytes of the
  // file, which the setup program rewrites after the build.
  asm volatile("" : "+r"(p) : : "memory");
  return ConfigBlock(p);
}

// Points into the block itself instead of at a string literal, which would put a second copy of
// the text in the executable.
const uint8_t* ConfigIdentification() { return Config().data(); }

// For the view from Config() this compares the bytes with themselves and holds; it decides
// something only for a view over other bytes.
bool ConfigBlock::HasIdentification() const {
  return std::memcmp(p_, ConfigIdentification(), kIdentificationSize) == 0;
}

std::array<uint8_t, 4> ConfigBlock::Reserved1() const {
  std::array<uint8_t, 4> r;
  std::memcpy(r.data(), p_ + kReserved1, r.size());
  return r;
}

std::string ConfigBlock::PrinterName() const { return GetText(p_, kPrinterName); }
void ConfigBlock::SetPrinterName(std::string_view name) { SetText(p_, kPrinterName, name); }

// `which` is not range-checked, so it must be an enumerator below kPrinterCodeCount.
std::string ConfigBlock::Code(PrinterCode which) const {
  return GetText(p_, kCodeFields[static_cast<size_t>(which)]);
}
void ConfigBlock::SetCode(PrinterCode which, std::string_view code) {
  SetText(p_, kCodeFields[static_cast<size_t>(which)], code);
}

double ConfigBlock::PaperWidth() const { return Real6ToDouble(p_ + kPaperWidth); }
double ConfigBlock::PaperLength() const { return Real6ToDouble(p_ + kPaperLength); }
// Returns the conversion's own result, so a caller can tell when the width was not stored.
bool ConfigBlock::SetPaperWidth(double inches) { return DoubleToReal6(inches, p_ + kPaperWidth); }
bool ConfigBlock::SetPaperLength(double inches) { return DoubleToReal6(inches, p_ + kPaperLength); }

int16_t ConfigBlock::Columns10Cpi() const { return get_i16le(p_ + kColumns10Cpi); }
int16_t ConfigBlock::Columns12Cpi() const { return get_i16le(p_ + kColumns12Cpi); }
int16_t ConfigBlock::Columns16Cpi() const { return get_i16le(p_ + kColumns16Cpi); }
void ConfigBlock::SetColumns10Cpi(int16_t n) { put_i16le(p_ + kColumns10Cpi, n); }
void ConfigBlock::SetColumns12Cpi(int16_t n) { put_i16le(p_ + kColumns12Cpi, n); }
void ConfigBlock::SetColumns16Cpi(int16_t n) { put_i16le(p_ + kColumns16Cpi, n); }

int32_t ConfigBlock::DayStartTime() const { return get_i32le(p_ + kDayStartTime); }
int32_t ConfigBlock::DayEndTime() const { return get_i32le(p_ + kDayEndTime); }
void ConfigBlock::SetDayStartTime(int32_t seconds) { put_i32le(p_ + kDayStartTime, seconds); }
void ConfigBlock::SetDayEndTime(int32_t seconds) { put_i32le(p_ + kDayEndTime, seconds); }

// The delivered bytes 0x0F, 0x08 read as 0x080F: the key in the low byte, the shift state in the
// high one.
uint16_t ConfigBlock::HotKey() const { return get_u16le(p_ + kHotKey); }
void ConfigBlock::SetHotKey(uint16_t key) { put_u16le(p_ + kHotKey, key); }

std::string ConfigBlock::SwapDirectory() const { return GetText(p_, kSwapDirectory); }
void ConfigBlock::SetSwapDirectory(std::string_view dir) { SetText(p_, kSwapDirectory, dir); }

}  // namespace calvora
