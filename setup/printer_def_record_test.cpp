/*
 * Checks the exchange between record and block in both directions, then the number parsers alone.
 * The fixture's block is built on the bytes of the delivered block, so tests can plant values in
 * bytes and compare the whole vector afterwards. Most changes to a record go through PutTextField,
 * the way a dialog's edited texts would arrive.
 */
#include "setup/printer_def_record.h"

#include <gtest/gtest.h>

#include "datetime/text_field.h"
#include "setup/setup_test_support.h"

namespace calvora::setup {
namespace {

using namespace printer_def_record;

std::string At(const std::vector<uint8_t>& r, size_t offset, size_t max) {
  return GetTextField(r.data() + offset, max);
}

class PrinterDefRecordTest : public ::testing::Test {
 protected:
  // Must stay declared before block: members are initialised in this order, and block is given a
  // pointer to this vector's storage. A change of size that reallocates would leave that pointer
  // dangling.
  std::vector<uint8_t> bytes = testing::DeliveredBlock();
  ConfigBlock block{bytes.data()};
};

TEST_F(PrinterDefRecordTest, FilledFromTheDeliveredBlock) {
  const std::vector<uint8_t> r = PrinterDefRecord(block);
  ASSERT_EQ(r.size(), 1001u);
  EXPECT_EQ(At(r, kName, 80), "LaserJet II");
  EXPECT_EQ(At(r, kPaperWidth, 6), "  8.50");
  EXPECT_EQ(At(r, kPaperLength, 6), " 11.00");
  EXPECT_EQ(At(r, kColumns10, 4), "  80");
  EXPECT_EQ(At(r, kColumns12, 4), "  88");
  EXPECT_EQ(At(r, kColumns16, 4), " 132");
  EXPECT_EQ(At(r, kFirstCode, 80), "/027&l1O/027(10U");
  // Index 10 is the last code, at 110 + 10 * 81 = 920.
  EXPECT_EQ(At(r, kFirstCode + 10 * kCodeSize, 80), "/027(s16.66H");
}

// Taking back an unchanged record changes no byte of the block, the
// reserved bytes and the bytes beyond each text included.
TEST_F(PrinterDefRecordTest, AnUnchangedRecordLeavesEveryByte) {
  bytes[17] = 0xAB;
  bytes[config_layout::kReserved2] = 0xCD;
  // "LaserJet II" has 11 characters, so this byte is no part of the text.
  bytes[config_layout::kPrinterName.offset + 20] = 'q';  // beyond the name's length
  // Copied after the marks are planted, so the comparison covers them too.
  const std::vector<uint8_t> before = bytes;
  TakePrinterDefRecord(PrinterDefRecord(block).data(), block);
  EXPECT_EQ(bytes, before);
}

TEST_F(PrinterDefRecordTest, TextsAreDecodedCutAndConverted) {
  std::vector<uint8_t> r = PrinterDefRecord(block);
  // 40 characters fit the record's 80, so the cut to 30 happens on the way into the block.
  PutTextField(r.data() + kName, 80, std::string(40, 'N'));
  PutTextField(r.data() + kFirstCode, 80, "/027E");                               // landscape
  PutTextField(r.data() + kFirstCode + kCodeSize, 80, "a//b");                    // portrait
  PutTextField(r.data() + kFirstCode + 4 * kCodeSize, 80, std::string(50, 'x'));  // bold on
  PutTextField(r.data() + kPaperWidth, 6, "8.27");
  PutTextField(r.data() + kPaperLength, 6, "eleven");
  PutTextField(r.data() + kColumns10, 4, " 78 ");
  PutTextField(r.data() + kColumns12, 4, "9x");
  TakePrinterDefRecord(r.data(), block);
  EXPECT_EQ(block.PrinterName(), std::string(30, 'N'));
  // Two literals, because in one the E would be read as a further hex digit of the escape.
  EXPECT_EQ(block.LandscapeCode(),
            "\x1b"
            "E");
  EXPECT_EQ(block.PortraitCode(), "a/b");
  EXPECT_EQ(block.BoldOnCode(), std::string(40, 'x'));
  // 8.27 has no exact binary form and goes through the block's shorter real, hence a tolerance.
  EXPECT_NEAR(block.PaperWidth(), 8.27, 1e-9);
  EXPECT_EQ(block.PaperLength(), 0.0);
  EXPECT_EQ(block.Columns10Cpi(), 78);
  EXPECT_EQ(block.Columns12Cpi(), 0);
  // This field was not edited, so its " 132" must come back as the same number.
  EXPECT_EQ(block.Columns16Cpi(), 132);
}

TEST_F(PrinterDefRecordTest, TheFirstNumberFieldThatIsNoNumberIsNamed) {
  std::vector<uint8_t> r = PrinterDefRecord(block);
  EXPECT_EQ(FirstBadNumber(r.data()), "");
  PutTextField(r.data() + kColumns16, 4, "many");
  EXPECT_EQ(FirstBadNumber(r.data()), "Columns at 16.66 cpi");
  // The 16.66 cpi field is still bad here, so the answer shows that record order decides, and that
  // an empty text is no number.
  PutTextField(r.data() + kPaperLength, 6, "");
  EXPECT_EQ(FirstBadNumber(r.data()), "Paper length");
}

TEST(DecimalNumbers, OnlyWholeDecimalTextsConvert) {
  const std::pair<const char*, std::optional<double>> reals[] = {
      {"  8.50", 8.5},         {"11", 11.0},           {" -2.5 ", -2.5},       {"1e2", 100.0},
      {"", std::nullopt},      {"8,5", std::nullopt},  {"0x10", std::nullopt}, {"inf", std::nullopt},
      {"1e999", std::nullopt}, {"8.5.1", std::nullopt}};
  for (const auto& [text, v] : reals) EXPECT_EQ(DecimalReal(text), v) << text;
  // The pair 32767 and 32768 marks the upper edge of 16 bits; "8O" ends in a letter.
  const std::pair<const char*, std::optional<int16_t>> ints[] = {
      {" 132", 132},           {"-5", -5},           {"+7", 7},          {"32767", 32767},
      {"32768", std::nullopt}, {"8O", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
      {"1.0", std::nullopt}};
  for (const auto& [text, v] : ints) EXPECT_EQ(DecimalInteger(text), v) << text;
}

}  // namespace
}  // namespace calvora::setup
