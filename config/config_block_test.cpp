/*
 * Checks the configuration block three ways: the block carried in the executable against an image
 * built from offsets and bytes, the typed getters against the delivered defaults, and the setters
 * for staying inside their fields. Most tests work on a private copy from Delivered(). Those that
 * call Config() share one live block for the whole process, so a test that writes to it has to put
 * the old value back.
 */
#include "config/config_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace calvora {
namespace {

using Image = std::array<uint8_t, ConfigBlock::kSize>;

// The delivered block, written out field by field from the layout table.
Image Delivered() {
  // Bytes that no entry below covers stay zero, among them the rest of each text field after its
  // characters.
  Image img{};
  struct Field {
    size_t offset;
    // Entries holding zero bytes pass an explicit length, since a plain literal would end at the
    // first zero. The length byte "\x03" stands apart from "C:\\" because C is a hex digit and
    // would be read as part of the escape.
    std::string bytes;
  } fields[] = {
      {0, "\x10Printer Codes   "},
      {21, "\x0bLaserJet II"},
      {52, "\x0a\x1b&l1O\x1b(10U"},
      {93, "\x0a\x1b&l0O\x1b(10U"},
      {134, std::string("\x84\0\0\0\0\x08", 6)},
      {140, std::string("\x84\0\0\0\0\x30", 6)},
      {146, "\x05\x1b&l6D"},
      {187, "\x05\x1b&l8D"},
      {228, std::string("\x50\0\x58\0\x84\0", 6)},
      {234, "\x05\x1b(s3B"},
      {275, "\x05\x1b(s0B"},
      {316, "\x04\x1b&dD"},
      {357, "\x04\x1b&d@"},
      {398, "\x06\x1b(s10H"},
      {439, "\x06\x1b(s12H"},
      {480, "\x09\x1b(s16.66H"},
      {522, std::string("\x01\x60\x54\0\0\x40\x19\x01\0\x0f\x08", 11)},
      {533,
       "\x03"
       "C:\\"},
  };
  for (const Field& f : fields) std::memcpy(img.data() + f.offset, f.bytes.data(), f.bytes.size());
  return img;
}

TEST(ConfigBlockTest, CarriedBlockIsTheDeliveredOneByteForByte) {
  const Image want = Delivered();
  // This reads the live bytes, so it holds only while every other test leaves the carried block as
  // delivered.
  const uint8_t* live = Config().data();
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(live[i], want[i]) << "offset " << i;
  EXPECT_EQ(std::memcmp(ConfigIdentification(), want.data(), 17), 0);
}

TEST(ConfigBlockTest, TypedAccessorsReadTheDefaults) {
  const ConfigBlock c = Config();
  EXPECT_TRUE(c.HasIdentification());
  EXPECT_EQ(c.PrinterName(), "LaserJet II");
  EXPECT_EQ(c.LandscapeCode(), "\x1b&l1O\x1b(10U");
  EXPECT_EQ(c.PortraitCode(), "\x1b&l0O\x1b(10U");
  EXPECT_EQ(c.SixLpiCode(), "\x1b&l6D");
  EXPECT_EQ(c.EightLpiCode(), "\x1b&l8D");
  EXPECT_EQ(c.BoldOnCode(), "\x1b(s3B");
  EXPECT_EQ(c.BoldOffCode(), "\x1b(s0B");
  EXPECT_EQ(c.UnderlineOnCode(), "\x1b&dD");
  EXPECT_EQ(c.UnderlineOffCode(), "\x1b&d@");
  EXPECT_EQ(c.Pitch10Code(), "\x1b(s10H");
  EXPECT_EQ(c.Pitch12Code(), "\x1b(s12H");
  EXPECT_EQ(c.Pitch16Code(), "\x1b(s16.66H");
  // Exact comparison of doubles works here because 8.5 and 11.0 have exact binary forms.
  EXPECT_EQ(c.PaperWidth(), 8.5);
  EXPECT_EQ(c.PaperLength(), 11.0);
  EXPECT_EQ(c.Columns10Cpi(), 80);
  EXPECT_EQ(c.Columns12Cpi(), 88);
  EXPECT_EQ(c.Columns16Cpi(), 132);
  EXPECT_TRUE(c.PrinterCodesOn());
  // 21600 seconds is 6 * 3600, or 06:00; 72000 is 20 * 3600, or 20:00.
  EXPECT_EQ(c.DayStartTime(), 21600);
  EXPECT_EQ(c.DayEndTime(), 72000);
  EXPECT_EQ(c.HotKey(), 0x080F);
  EXPECT_EQ(c.HotKeyScanCode(), 15);
  EXPECT_EQ(c.HotKeyShiftState(), kShiftAlt);
  EXPECT_EQ(c.SwapDirectory(), "C:\\");
  EXPECT_EQ(c.Reserved1(), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(c.Reserved2(), 0);
}

// Each setter changes its own field's bytes and no other byte of the 598.
TEST(ConfigBlockTest, SettersTouchOnlyTheirField) {
  // The range is half open: from may change, to may not. PrinterName at 21 to 52 covers its length
  // byte and 30 characters.
  struct Case {
    const char* what;
    size_t from, to;  // bytes that may change
    void (*set)(ConfigBlock&);
  } cases[] = {
      {"PrinterName", 21, 52, [](ConfigBlock& c) { c.SetPrinterName("DeskJet 500"); }},
      {"Pitch16", 480, 521, [](ConfigBlock& c) { c.SetCode(PrinterCode::Pitch16, "\x1b(s16H"); }},
      {"PaperWidth", 134, 140, [](ConfigBlock& c) { c.SetPaperWidth(8.27); }},
      {"Columns16", 232, 234, [](ConfigBlock& c) { c.SetColumns16Cpi(-2); }},
      {"CodesOn", 522, 523, [](ConfigBlock& c) { c.SetPrinterCodesOn(false); }},
      {"DayStart", 523, 527, [](ConfigBlock& c) { c.SetDayStartTime(28800); }},
      {"DayEnd", 527, 531, [](ConfigBlock& c) { c.SetDayEndTime(-1); }},
      {"HotKey", 531, 533, [](ConfigBlock& c) { c.SetHotKey(0x0C39); }},
      {"SwapDirectory", 533, 598, [](ConfigBlock& c) { c.SetSwapDirectory("/var/tmp/"); }},
  };
  for (const Case& k : cases) {
    const Image before = Delivered();
    // A fresh image for each case keeps one setter's changes out of the next comparison.
    Image img = before;
    ConfigBlock c(img.data());
    k.set(c);
    for (size_t i = 0; i < img.size(); ++i) {
      if (i < k.from || i >= k.to) {
        EXPECT_EQ(img[i], before[i]) << k.what << " offset " << i;
      }
    }
    // A setter that wrote nothing would pass the loop above, so at least one byte must differ.
    EXPECT_NE(img, before) << k.what;
  }
}

TEST(ConfigBlockTest, SettersKeepWhatTheFieldCanHold) {
  Image img = Delivered();
  ConfigBlock c(img.data());
  // Forty characters are cut to 30, which fill offsets 22 to 51, right up to the next field.
  c.SetPrinterName(std::string(40, 'N'));
  EXPECT_EQ(c.PrinterName(), std::string(30, 'N'));
  EXPECT_EQ(img[52], 10);  // LandscapeCode's length byte untouched
  c.SetPrinterName("HP");
  EXPECT_EQ(c.PrinterName(), "HP");
  EXPECT_EQ(img[21 + 1 + 2], 'N');  // old characters beyond the length stay
  // The failed call has to leave the earlier 11.0 readable, not a half-written number.
  EXPECT_FALSE(c.SetPaperLength(1e300));
  EXPECT_EQ(c.PaperLength(), 11.0);
  EXPECT_TRUE(c.SetPaperLength(14));
  EXPECT_EQ(c.PaperLength(), 14.0);
  c.SetDayStartTime(-1);
  EXPECT_EQ(c.DayStartTime(), -1);
  c.SetColumns10Cpi(-32768);
  EXPECT_EQ(c.Columns10Cpi(), -32768);
}

TEST(ConfigBlockTest, DamagedBytesReadWithinTheirField) {
  Image img = Delivered();
  ConfigBlock c(img.data());
  img[21] = 255;  // length byte beyond the field's 30
  EXPECT_EQ(c.PrinterName().size(), 30u);
  // With the length held to 64, the read ends at 533 + 1 + 64 = 598, exactly the block's size.
  img[533] = 200;  // the last field: a longer read would leave the block
  EXPECT_EQ(c.SwapDirectory().size(), 64u);
  img[522] = 7;
  EXPECT_TRUE(c.PrinterCodesOn());
  img[5] ^= 0x20;  // one byte of the identification text
  EXPECT_FALSE(c.HasIdentification());
}

TEST(ConfigBlockTest, PrinterCodesOnCanBeSetInMemory) {
  ConfigBlock c = Config();
  c.SetPrinterCodesOn(false);
  // A second Config() call sees the change, which shows that both views share the same bytes.
  EXPECT_FALSE(Config().PrinterCodesOn());
  // Puts the flag back to the delivered 1 for the tests that compare the live block.
  c.SetPrinterCodesOn(true);
  EXPECT_EQ(Config().data()[522], 1);
}

}  // namespace
}  // namespace calvora
