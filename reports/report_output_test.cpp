/*
 * Checks the state, widths and exact bytes of the report output layer against a sink that collects
 * text. The cases run with control strings on and off, since the state must change the same way in
 * both, and use altered printer definitions to reach the limits of the width calculation.
 */
#include "reports/report_output.h"

#include <gtest/gtest.h>

#include <string>

namespace calvora {
namespace {

const std::string kEsc = "\x1b";

// Keeps its own definition and sink because ReportOutput holds only references to them. Do not
// copy an Output: the copy's `out` would still refer to the members of the first.
struct Output {
  explicit Output(bool codes, PrinterDefinition p = PrinterDefinition::Defaults())
      : printer(p), out(printer, codes, sink) {}
  PrinterDefinition printer;
  StringSink sink;
  ReportOutput out;
};

TEST(ReportOutputTest, LineWidthFollowsTheSwitchesWithTheDefaults) {
  struct Case {
    bool compressed, landscape;
    int width;
  };
  // Landscape scales by 11 / 8.5 and drops the fraction: 80 gives 103.5 and so 103, 132 gives
  // 170.8 and so 170.
  for (Case c :
       {Case{false, false, 80}, Case{true, false, 132}, Case{false, true, 103}, Case{true, true, 170}}) {
    for (bool codes : {true, false}) {
      Output o(codes);
      o.out.StartReport();
      if (c.compressed) o.out.Compressed();
      if (c.landscape) o.out.Landscape();
      EXPECT_EQ(o.out.LineWidth(), c.width) << c.compressed << c.landscape << codes;
    }
  }
}

TEST(ReportOutputTest, StartReportSendsPortraitPitchAndSpacingOnlyWithCodesOn) {
  Output on(true);
  on.out.StartReport();
  EXPECT_EQ(on.sink.text(), kEsc + "&l0O" + kEsc + "(10U" + kEsc + "(s10H" + kEsc + "&l6D");
  Output off(false);
  off.out.StartReport();
  EXPECT_EQ(off.sink.text(), "");
  EXPECT_EQ(off.out.BoldOn() + off.out.UnderlineOff() + off.out.Compressed() + off.out.Landscape() +
                off.out.EightLines(),
            "");
  // EightLines returned an empty text above, yet the spacing has changed.
  EXPECT_EQ(off.out.lines_per_inch(), 8);
}

TEST(ReportOutputTest, SwitchesReturnTheirCodesAndResetOnStart) {
  Output o(true);
  o.out.StartReport();
  // Each text depends on its own switch and the printer alone, so the order in which the three
  // calls are evaluated does not matter.
  EXPECT_EQ(o.out.Compressed() + o.out.Landscape() + o.out.EightLines(),
            kEsc + "(s16.66H" + kEsc + "&l1O" + kEsc + "(10U" + kEsc + "&l8D");
  EXPECT_EQ(o.out.BoldOn(), kEsc + "(s3B");
  EXPECT_EQ(o.out.UnderlineOn(), kEsc + "&dD");
  o.out.StartReport();
  // The width was 170 before the restart; 80 shows that both the pitch and the orientation were
  // reset.
  EXPECT_EQ(o.out.LineWidth(), 80);
  EXPECT_FALSE(o.out.landscape());
  EXPECT_EQ(o.out.lines_per_inch(), 6);
}

TEST(ReportOutputTest, EmptyLandscapeCodeKeepsPortraitAndSendsNothing) {
  PrinterDefinition p = PrinterDefinition::Defaults();
  p.SetCode(PrinterCode::Landscape, "");
  Output o(true, p);
  o.out.StartReport();
  EXPECT_EQ(o.out.Landscape() + o.out.Compressed(), kEsc + "(s16.66H");
  EXPECT_FALSE(o.out.landscape());
  // The compressed portrait count, not 170, as the refused switch left the orientation alone.
  EXPECT_EQ(o.out.LineWidth(), 132);
}

TEST(ReportOutputTest, OddPaperSizesGiveAWidthInRange) {
  struct Case {
    double width, length;
    int columns16, expected;
  };
  // Zero width keeps the portrait count; the width never leaves 0..255.
  for (Case c :
       {Case{0, 11, 132, 132}, Case{1, 11, 132, 255}, Case{8.5, 11, -5, 0}, Case{-8.5, 11, 132, 0}}) {
    PrinterDefinition p = PrinterDefinition::Defaults();
    p.SetPaperWidth(c.width);
    p.SetPaperLength(c.length);
    p.SetColumns(80, 88, c.columns16);
    Output o(false, p);
    o.out.StartReport();
    o.out.Compressed();
    o.out.Landscape();
    EXPECT_EQ(o.out.LineWidth(), c.expected) << c.width << " " << c.columns16;
  }
}

TEST(ReportOutputTest, CentredAndFields) {
  Output o(false);
  o.out.StartReport();
  std::string title(27, 'T');
  // 80 - 27 is 53, and half of it rounded down is 26; the odd column is left off the end.
  EXPECT_EQ(o.out.Centred(title), std::string(26, ' ') + title + std::string(26, ' '));
  EXPECT_EQ(o.out.Centred("abc"), std::string(38, ' ') + "abc" + std::string(38, ' '));
  EXPECT_EQ(o.out.Centred(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(o.out.Centred(std::string(90, 'x')), std::string(90, 'x'));

  EXPECT_EQ(LeftField("Project", 15), "Project        ");
  EXPECT_EQ(LeftField("Project", 3), "Pro");
  EXPECT_EQ(LeftField("abc", -4), "");
  EXPECT_EQ(RightField("abcdefghijkl", 10), "cdefghijkl");
  EXPECT_EQ(RightField("12", 3), " 12");
  EXPECT_EQ(RightField("12", 0), "");
  // A request for 300 is held to the largest width, 255.
  EXPECT_EQ(LeftField("", 300).size(), 255u);
}

TEST(ReportOutputTest, TitleBlockAndHeadingCells) {
  Output o(true);
  // No StartReport is needed here, as a new output already begins at 10 cpi in portrait. The width
  // of 80 leaves one blank on each side of the 78 characters, and 37 around "Page 1".
  o.out.TitleBlock(std::string(78, 'T'));
  o.out.HeadingCell("Ab");
  o.out.HeadingCell("Cd", true);
  EXPECT_EQ(o.sink.text(), kEsc + "(s3B" + " " + std::string(78, 'T') + " \r\n" + kEsc + "(s0B" +
                               std::string(37, ' ') + "Page 1" + std::string(37, ' ') + "\r\n\r\n" + kEsc +
                               "&dDAb" + kEsc + "&d@ " + kEsc + "&dDCd" + kEsc + "&d@\r\n");
}

}  // namespace
}  // namespace calvora
