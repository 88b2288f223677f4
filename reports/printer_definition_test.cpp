/*
 * Checks the printer definition as a block of bytes with texts, paper sizes and column counts at
 * fixed offsets. The tests pin the defaults to those offsets, compare them with the definition
 * taken from a default-built configuration, and show that a load either keeps the stored bytes
 * exactly or fails and leaves the definition as it was.
 */
#include "reports/printer_definition.h"

#include <gtest/gtest.h>

#include <vector>

namespace calvora {
namespace {

TEST(PrinterDefinitionTest, DefaultsMatchTheDeliveredBlock) {
  PrinterDefinition d = PrinterDefinition::Defaults();
  const auto& b = d.bytes();
  // Paper sizes 8.5 and 11.0 as stored, columns 80/88/132.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 117, b.begin() + 129),
            (std::vector<uint8_t>{0x84, 0, 0, 0, 0, 0x08, 0x84, 0, 0, 0, 0, 0x30}));
  // Each count takes two bytes, low byte first.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 211, b.begin() + 217),
            (std::vector<uint8_t>{80, 0, 88, 0, 132, 0}));
  EXPECT_EQ(b[4], 11);
  EXPECT_EQ(d.PrinterName(), "LaserJet II");
  EXPECT_EQ(d.Code(PrinterCode::Pitch16), "\x1b(s16.66H");
  EXPECT_EQ(b[463], 9);
  EXPECT_EQ(d.PaperWidth(), 8.5);
  EXPECT_EQ(d.Columns16Cpi(), 132);
}

TEST(PrinterDefinitionTest, DefaultsAreTheDefinitionOfTheCarriedBlock) {
  EXPECT_EQ(PrinterDefinition::OfBlock(Config()).bytes(), PrinterDefinition::Defaults().bytes());
}

TEST(PrinterDefinitionTest, LoadThenStoreGivesBackEveryByte) {
  std::vector<uint8_t> stored(kPrinterDefinitionSize);
  // Multiplying by 7 repeats only after 256 bytes, so a byte stored in a neighbour's place would
  // show.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<uint8_t>(i * 7);
  // Legal length bytes; the bytes beyond each length are kept as they are.
  for (size_t at : {4, 35, 76, 129, 170, 217, 258, 299, 340, 381, 422, 463}) stored[at] = 3;
  PrinterDefinition d;
  ASSERT_EQ(d.Load(stored), PrinterDefinitionError::None);
  EXPECT_EQ(std::vector<uint8_t>(d.bytes().begin(), d.bytes().end()), stored);
}

TEST(PrinterDefinitionTest, DamagedRecordsAreRefusedAndChangeNothing) {
  PrinterDefinition d = PrinterDefinition::Defaults();
  auto before = d.bytes();
  std::vector<uint8_t> stored(before.begin(), before.end());
  EXPECT_EQ(d.Load(std::span(stored).first(503)), PrinterDefinitionError::Truncated);
  for (size_t at : {4, 35, 463}) {
    std::vector<uint8_t> bad = stored;
    // One more than the text has room for: 30 bytes lie between the length bytes at 4 and 35, and
    // 40 follow the other two.
    bad[at] = at == 4 ? 31 : 41;
    EXPECT_EQ(d.Load(bad), PrinterDefinitionError::TextTooLong) << at;
  }
  EXPECT_EQ(d.bytes(), before);
}

}  // namespace
}  // namespace calvora
