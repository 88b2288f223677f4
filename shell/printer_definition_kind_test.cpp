/*
 * Round-trips a printer definition through memory streams and then feeds in damaged copies. Stored
 * produces the bytes and Loaded reads them back, each with a registry of its own, so the tests do
 * not depend on the global one. Both tests count on the record starting right after the two kind
 * bytes.
 */
#include "shell/printer_definition_kind.h"

#include <gtest/gtest.h>

#include "tui/objstream.h"

namespace calvora::shell {
namespace {

std::vector<uint8_t> Stored(const PrinterDefinitionObject& p) {
  tui::StreamRegistry r;
  RegisterPrinterDefinitionKind(r);
  tui::MemoryStream m;
  tui::ObjStream s(m, r);
  s.writeObject<tui::Object>(&p);
  EXPECT_TRUE(s.ok());
  return m.bytes();
}

// Status and info are copied out because the stream ends with this function.
std::unique_ptr<tui::Object> Loaded(const std::vector<uint8_t>& bytes, int* status, int* info) {
  tui::StreamRegistry r;
  RegisterPrinterDefinitionKind(r);
  tui::MemoryStream m(bytes);
  tui::ObjStream s(m, r);
  auto obj = s.readObject<tui::Object>();
  *status = s.status();
  *info = s.errorInfo();
  return obj;
}

TEST(PrinterDefinitionKindTest, KindNumberThenTheRecordRoundTrips) {
  PrinterDefinitionObject p;
  p.definition.SetPrinterName("DeskJet 500");
  p.definition.SetCode(PrinterCode::BoldOn, "\x1b(s3B");
  std::vector<uint8_t> bytes = Stored(p);
  ASSERT_EQ(bytes.size(), 2 + kPrinterDefinitionSize);
  // The kind is stored low byte first: 344 is 0x0158, so the bytes are 0x58 and 0x01, and 0x58 |
  // 0x01 << 8 gives 344 again.
  EXPECT_EQ(bytes[0] | bytes[1] << 8, kPrinterDefinitionKind);
  int status = 0, info = 0;
  auto back = Loaded(bytes, &status, &info);
  auto* def = dynamic_cast<PrinterDefinitionObject*>(back.get());
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->definition.PrinterName(), "DeskJet 500");
  EXPECT_EQ(def->definition.bytes(), p.definition.bytes());
}

TEST(PrinterDefinitionKindTest, DamagedOrShortRecordsYieldNoObject) {
  std::vector<uint8_t> bytes = Stored(PrinterDefinitionObject());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int status;
    int info;
  };
  std::vector<uint8_t> longName = bytes;
  // The 2 skips the kind number, so the offset counts from the start of the record.
  longName[2 + printer_offsets::kPrinterName] = 31;  // beyond the 30 the field holds
  // Of these 300 bytes 2 are the kind, leaving 298 of the 504 the record needs, so the read runs
  // past the end.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 300);
  const Case cases[] = {{"name too long", longName, tui::stError, tui::siBadValue},
                        {"cut short", cut, tui::stReadError, tui::siPastEnd}};
  for (const Case& c : cases) {
    int status = 0, info = 0;
    EXPECT_EQ(Loaded(c.bytes, &status, &info), nullptr) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(info, c.info) << c.what;
  }
}

}  // namespace
}  // namespace calvora::shell
