/*
 * Checks the choice between raw and text printing without a printer or a queue, since the
 * functions under test work on plain values. The tests follow the order of a job: the language
 * found in the control strings, the plan made from it, the options of a text job and the converted
 * text.
 */
#include "reports/print_plan.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

// Starts from the defaults, empties every code and then sets the given ones, so a test sees no
// leftover PCL string. The loop needs PrinterCode to count up from 0 without gaps and to end with
// Pitch16.
PrinterDefinition WithCodes(std::initializer_list<std::pair<PrinterCode, std::string>> codes) {
  PrinterDefinition d = PrinterDefinition::Defaults();
  for (int c = 0; c <= static_cast<int>(PrinterCode::Pitch16); ++c) d.SetCode(static_cast<PrinterCode>(c), "");
  for (const auto& [which, text] : codes) d.SetCode(which, text);
  return d;
}

TEST(PrintPlan, TheDefinitionsControlStringsNameItsLanguage) {
  EXPECT_EQ(LanguageOf(PrinterDefinition::Defaults()), PrinterLanguage::Pcl);
  // In the last of these cases the literal is split before the E, because E is a hex digit and
  // would otherwise be read as part of the \x1b escape.
  EXPECT_EQ(LanguageOf(WithCodes({})), PrinterLanguage::None);
  // Epson: ESC @, ESC E, SI; none of them a PCL escape.
  EXPECT_EQ(LanguageOf(WithCodes({{PrinterCode::Portrait, "\x1b@"}, {PrinterCode::Pitch16, "\x1bP\x0f"}})),
            PrinterLanguage::EscP);
  // One PCL escape anywhere makes the set PCL.
  EXPECT_EQ(LanguageOf(WithCodes({{PrinterCode::BoldOn, "\x1b" "E"}, {PrinterCode::Pitch12, "\x1b(s12H"}})),
            PrinterLanguage::Pcl);
  EXPECT_EQ(LanguageFormat(PrinterLanguage::Pcl), "application/vnd.hp-pcl");
}

TEST(PrintPlan, RawOnlyWhereTheQueueTakesTheLanguage) {
  struct Case {
    PrinterLanguage language;
    bool raw_queue, listed;
    bool raw;
    std::string format, why;
  };
  // Each row gives the language, the two facts about the queue and the expected plan. The rows
  // without a language must give text even when the queue is raw or lists the format.
  const Case cases[] = {
      {PrinterLanguage::Pcl, false, false, false, "text/plain; charset=utf-8", "the queue does not take PCL"},
      {PrinterLanguage::Pcl, false, true, true, "application/vnd.hp-pcl", "the queue takes PCL"},
      {PrinterLanguage::Pcl, true, false, true, "application/vnd.cups-raw", "the queue is raw"},
      {PrinterLanguage::EscP, false, false, false, "text/plain; charset=utf-8", "the queue does not take ESC/P"},
      {PrinterLanguage::EscP, false, true, true, "application/vnd.epson.escp", "the queue takes ESC/P"},
      {PrinterLanguage::None, true, false, false, "text/plain; charset=utf-8",
       "the printer definition has no printer codes"},
      {PrinterLanguage::None, false, true, false, "text/plain; charset=utf-8",
       "the printer definition has no printer codes"},
  };
  for (const Case& c : cases) {
    PrintPlan p = ChoosePrintPlan(c.language, c.raw_queue, c.listed);
    EXPECT_EQ(p.raw, c.raw) << c.why;
    EXPECT_EQ(p.format, c.format) << c.why;
    EXPECT_EQ(p.why, c.why);
  }
}

TEST(PrintPlan, TheLayoutBecomesJobOptions) {
  EXPECT_EQ(TextOptions(ReportLayout{}),
            (PrintOptions{{"cpi", "10"}, {"lpi", "6"}, {"orientation-requested", "3"}}));
  // A pitch of 16.66 must keep its fraction, while the default of 10 must appear without decimals.
  ReportLayout weekly{"w", 16.66, true, 8, true};
  EXPECT_EQ(TextOptions(weekly), (PrintOptions{{"cpi", "16.66"}, {"lpi", "8"}, {"orientation-requested", "4"}}));
}

TEST(PrintPlan, TextIsUtf8WithPageBreaksAndNoControlBytes) {
  // The ESC byte goes but "(s3B" stays, as only single control bytes are removed. Byte 0x82
  // becomes two UTF-8 bytes and 0xC4 becomes three.
  EXPECT_EQ(PrintText("Caf\x82 \xC4\xC4\r\n\x1b(s3Bx\ty\r\n\fPage 2\r\n"),
            "Caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80\n(s3Bx\ty\n\fPage 2\n");
  // A carriage return without a line feed is dropped too, as are the bell and DEL.
  EXPECT_EQ(PrintText("a\rb\x07\x7f"), "ab");
}

}  // namespace
}  // namespace calvora
