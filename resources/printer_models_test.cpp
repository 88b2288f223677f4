/*
 * Checks the stored printer resource file against the definitions the code builds. One test writes
 * a fresh copy, compares it byte for byte with the stored file and reads each model back by name;
 * the other holds chosen control codes against literal bytes. Both start from PrinterModels, so a
 * changed definition fails the first test until the stored file is rebuilt.
 */
#include "resources/printer_models.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "shell/printer_definition_kind.h"
#include "tui/resource_file.h"

namespace calvora::resources {
namespace {

const tui::StreamRegistry& Registry() {
  static tui::StreamRegistry r;
  // The comma expression makes the registration part of a static's initialiser, so it runs once
  // however often Registry is called.
  static bool once = (shell::RegisterPrinterDefinitionKind(r), true);
  (void)once;
  return r;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  // Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty vector,
  // not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(CalvsetRez, HoldsEveryModelAsBuiltUnderItsName) {
  const std::string copy = ::testing::TempDir() + "CALVSET.REZ";
  std::string error;
  ASSERT_EQ(WriteSetupRez(copy, Registry(), &error), tui::stOk) << error;
  EXPECT_TRUE(FileBytes(copy) == FileBytes(CALVSET_REZ)) << "CALVSET.REZ is older than the code";

  auto rez = tui::ResourceFile::open(CALVSET_REZ, Registry());
  ASSERT_TRUE(rez->ok());
  const std::vector<PrinterDefinition> models = PrinterModels();
  ASSERT_GE(models.size(), 12u);
  // The lookups below would miss an extra entry in the file; the count catches it.
  EXPECT_EQ(rez->count(), static_cast<int>(models.size()));
  for (const PrinterDefinition& m : models) {
    auto p = rez->getAs<tui::Object, shell::PrinterDefinitionObject>(m.PrinterName());
    ASSERT_NE(p, nullptr) << m.PrinterName();
    EXPECT_EQ(p->definition.bytes(), m.bytes()) << m.PrinterName();
    EXPECT_GT(m.PaperWidth(), 0) << m.PrinterName();
    EXPECT_GT(m.PaperLength(), 0) << m.PrinterName();
    EXPECT_GE(m.Columns16Cpi(), m.Columns10Cpi()) << m.PrinterName();
  }
}

// Returns a copy, because the list is a temporary that ends with the loop. An unknown name gives
// nullopt, which stops the test at the caller's ASSERT_TRUE.
std::optional<PrinterDefinition> Model(const std::string& name) {
  for (const PrinterDefinition& m : PrinterModels()) {
    if (m.PrinterName() == name) return m;
  }
  return std::nullopt;
}

TEST(CalvsetRez, CodesOfTheirCommandSets) {
  const auto generic = Model("Generic / text only");
  ASSERT_TRUE(generic);
  for (PrinterCode c : kAllPrinterCodes) EXPECT_EQ(generic->Code(c), "") << static_cast<int>(c);
  // The delivered block's printer, as it is delivered.
  const auto ljii = Model("LaserJet II");
  ASSERT_TRUE(ljii);
  PrinterDefinition delivered = PrinterDefinition::Defaults();
  EXPECT_EQ(ljii->bytes(), delivered.bytes());

  struct Case {
    const char* model;
    PrinterCode code;
    std::string bytes;
  };
  // A literal is split after \x1b where a hex digit follows: "\x1bE" would be read as the single
  // escape 0x1BE. The UnderlineOff code ends in a zero byte, so its length 3 is given; without it
  // the string would stop after two bytes.
  const Case cases[] = {
      {"LaserJet III/4 PCL 5 A4", PrinterCode::Portrait, "\x1b&l26A\x1b&l0O\x1b(10U"},
      {"LaserJet III/4 PCL 5 letter", PrinterCode::UnderlineOn, "\x1b&d0D"},
      {"DeskJet 500", PrinterCode::Pitch16, "\x1b(s16.67H"},
      {"Epson FX-80 9-pin ESC/P", PrinterCode::BoldOn,
       "\x1b"
       "E"},
      {"Epson FX-80 9-pin ESC/P", PrinterCode::Pitch16, "\x1bP\x0f"},
      {"Epson FX-80 9-pin ESC/P", PrinterCode::Landscape, ""},
      {"Epson LQ-850 24-pin ESC/P", PrinterCode::Portrait, "\x1b@\x1bx1"},
      {"Epson LQ-850 24-pin ESC/P", PrinterCode::EightLpi,
       "\x1b"
       "0"},
      {"IBM Proprinter II", PrinterCode::UnderlineOff, std::string("\x1b-\0", 3)},
      {"IBM Proprinter X24", PrinterCode::Pitch12, "\x1b:"},
  };
  for (const Case& c : cases) {
    const auto m = Model(c.model);
    ASSERT_TRUE(m) << c.model;
    EXPECT_EQ(m->Code(c.code), c.bytes) << c.model << " " << static_cast<int>(c.code);
  }
}

}  // namespace
}  // namespace calvora::resources
