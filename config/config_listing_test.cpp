/*
 * Checks the listing as exact text for the default configuration, then the forms given to unusual
 * values and hot keys. The block tests copy the bytes of Config() into a local array and build
 * their own ConfigBlock on it, so that their setters are not called on the shared configuration.
 */
#include "config/config_listing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace calvora {
namespace {

// Compares the whole text, so a change of field order, column width or default value shows up here
// and needs the expected text changed with it.
TEST(ConfigListingTest, ListsEveryFieldOfTheDefaults) {
  std::array<uint8_t, ConfigBlock::kSize> img;
  std::memcpy(img.data(), Config().data(), img.size());
  ConfigBlock c(img.data());
  c.SetPrinterCodesOn(true);
  EXPECT_EQ(ConfigListing(c),
            "PrinterName       LaserJet II\n"
            "LandscapeCode     /027&l1O/027(10U\n"
            "PortraitCode      /027&l0O/027(10U\n"
            "PaperWidth        8.5\n"
            "PaperLength       11\n"
            "SixLpiCode        /027&l6D\n"
            "EightLpiCode      /027&l8D\n"
            "Columns10Cpi      80\n"
            "Columns12Cpi      88\n"
            "Columns16Cpi      132\n"
            "BoldOnCode        /027(s3B\n"
            "BoldOffCode       /027(s0B\n"
            "UnderlineOnCode   /027&dD\n"
            "UnderlineOffCode  /027&d@\n"
            "Pitch10Code       /027(s10H\n"
            "Pitch12Code       /027(s12H\n"
            "Pitch16Code       /027(s16.66H\n"
            "PrinterCodesOn    yes\n"
            "DayStartTime      21600 (06:00:00)\n"
            "DayEndTime        72000 (20:00:00)\n"
            "HotKey            0x080F (Alt+Tab)\n"
            "SwapDirectory     C:\\\n"
            "Reserved1         00 00 00 00\n"
            "Reserved2         00\n");
}

TEST(ConfigListingTest, OddValuesStayReadable) {
  std::array<uint8_t, ConfigBlock::kSize> img;
  std::memcpy(img.data(), Config().data(), img.size());
  ConfigBlock c(img.data());
  // A control character, an escape and a byte above 0x7E each need the hex form; the "[2J" after
  // the escape is printable and stays.
  c.SetPrinterName("Tab\there\x1b[2J\x82");
  c.SetDayEndTime(90000);
  c.SetDayStartTime(3723);
  const std::string text = ConfigListing(c);
  EXPECT_NE(text.find("PrinterName       Tab\\x09here\\x1B[2J\\x82\n"), std::string::npos);
  EXPECT_NE(text.find("DayStartTime      3723 (01:02:03)\n"), std::string::npos);
  EXPECT_NE(text.find("DayEndTime        90000 (not a time of day)\n"), std::string::npos);
}

// 0x0055 is code 85, a null entry inside the name table, while 0x0063 is code 99, past its end;
// both must give the number. 0x1039 sets a shift bit that has no name.
TEST(ConfigListingTest, HotKeyNames) {
  struct Case {
    uint16_t key;
    const char* name;
  } cases[] = {
      {0x080F, "Alt+Tab"},      {0x0A0F, "Alt+LeftShift+Tab"},
      {0x0C3B, "Ctrl+Alt+F1"},  {0x0158, "RightShift+F12"},
      {0x0001, "Esc"},          {0x0055, "scan code 85"},
      {0x0063, "scan code 99"}, {0x1039, "shift bits 0x10+Space"},
  };
  for (const Case& c : cases) EXPECT_EQ(HotKeyName(c.key), c.name) << c.key;
}

}  // namespace
}  // namespace calvora
