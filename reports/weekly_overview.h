// The weekly overview: the Sunday-to-Saturday week around a date as two rows
// of four boxes drawn with CP437 box characters; days before the date show
// their work log, the date and later days their appointments, the last box
// the open things to do. The date's own box has double lines.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "reports/report_output.h"
#include "reports/report_table.h"

namespace calvora {

// Box characters, code page 437.
namespace box {
inline constexpr char kTopLeft = '\xDA', kHorizontal = '\xC4', kTopRight = '\xBF', kVertical = '\xB3',
                      kBottomLeft = '\xC0', kBottomRight = '\xD9';
inline constexpr char kDoubleTopLeft = '\xC9', kDoubleHorizontal = '\xCD', kDoubleTopRight = '\xBB',
                      kDoubleVertical = '\xBA', kDoubleBottomLeft = '\xC8', kDoubleBottomRight = '\xBC';
}  // namespace box

// One row of boxes as 30 lines: line 1 the top borders, lines 2..29 the
// interiors (at most 28 entries a box), line 30 the bottom borders.
class WeekPage {
 public:
  static constexpr int kLines = 30;
  static constexpr int kEntryLines = 28;

  // c: interior width of every box.
  explicit WeekPage(int interior) : c_(interior < 0 ? 0 : interior) {}

  void Clear();
  // Appends the box of a date (double lines for the report date), with a
  // blank after it.
  void AddDayBox(DayNumber day, bool double_lines);
  // Appends the things-to-do box, which ends its row without a blank.
  void AddThingsToDoBox();
  // Copies `text`, cut to the interior width, into line `line` (1..30) from
  // character position `start` (from 1), over what is there; never grows
  // the line.
  void Put(int line, int start, std::string_view text);
  // Lines 3..29 become copies of line 2 (after the boxes are added).
  void FillInteriors();
  const std::array<std::string, kLines>& lines() const { return lines_; }
  int interior() const { return c_; }
  // Character position (from 1) where the interior of box k (1..4) starts.
  int InteriorStart(int k) const { return 3 * k + (k - 1) * c_ - 1; }

 private:
  void AddBox(const std::string& top, char vertical, char horizontal, char bottom_left, char bottom_right,
              bool blank_after);

  int c_;
  std::array<std::string, kLines> lines_;
};

// Writes the whole report after StartReport, its own switches (compressed,
// landscape, 8 lines per inch) first. report_date may be NoDate.
void PrintWeeklyOverview(ReportOutput& out, ReportTally& tally, DayNumber report_date);

}  // namespace calvora
