#include "reports/time_summary.h"

#include <array>
#include <cstdint>
#include <string>

#include "datetime/datetime.h"
#include "datetime/text.h"
#include "records/daily_log_record.h"
#include "records/project_record.h"
#include "reports/report_keys.h"

namespace calvora {
namespace {

constexpr std::string_view kDayHeading =
    "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 xx 16 17 18 19 20 21 22 23 24 25 26 27 "
    "28 29 30 31 xx Total";

// Work of one row (a project, or the grand totals) per day of the month, in
// seconds. Seconds, not fractions of hours, so that entries adding up to a
// half hour (six of 5 minutes) round as a half and not as just below it.
struct HourRow {
  std::array<int64_t, 31> seconds{};
  void Clear() { seconds.fill(0); }
};

constexpr int64_t kSecondsPerHour = 3600;

// Whole hours, halves away from zero.
int64_t RoundedHours(int64_t seconds) {
  int64_t half = kSecondsPerHour / 2;
  return seconds >= 0 ? (seconds + half) / kSecondsPerHour : -((-seconds + half) / kSecondsPerHour);
}

std::string Cell(int64_t v, int width) { return RightField(IntToText(static_cast<long>(v)), width); }

// Writes the cells of a row after its label: days 1..15, their subtotal,
// days 16..31, their subtotal, a blank and the total. Each printed day value
// is added to `grand` (when given) and to the row's total.
void WriteRow(ReportOutput& out, const HourRow& row, HourRow* grand) {
  int64_t total = 0;
  int64_t first_half = 0;
  std::string line;
  for (int d = 0; d < 31; ++d) {
    if (row.seconds[d] != 0) {
      int64_t r = RoundedHours(row.seconds[d]);
      line += Cell(r, 3);
      if (grand != nullptr) grand->seconds[d] += r * kSecondsPerHour;
      total += r;
    } else {
      line += "   ";
    }
    if (d == 14) {
      line += Cell(total, 3);
      first_half = total;
    }
  }
  line += Cell(total - first_half, 3) + " " + Cell(total, 5);
  out.WriteLine(line);
}

class TimeGrid {
 public:
  TimeGrid(ReportOutput& out, ReportTable& projects, int w) : out_(out), projects_(projects), w_(w) {}

  void Add(const DailyLogRecord& r) {
    int day = SplitDayNumber(r.Date()).day;
    if (day >= 1 && day <= 31) {
      current_.seconds[day - 1] += static_cast<int64_t>(r.EndTime()) - r.StartTime();
    }
  }

  void ProjectLine(const std::string& code) {
    ProjectRecord p;
    std::string label = projects_.Lookup(kKeyProjectCode, code, p) ? p.Name() : std::string();
    out_.WriteText(LeftField(label, w_ - 129));
    WriteRow(out_, current_, &grand_);
    current_.Clear();
  }

  void GrandTotals() {
    out_.WriteText(LeftField("Grand Totals", w_ - 129));
    WriteRow(out_, grand_, nullptr);
  }

 private:
  ReportOutput& out_;
  ReportTable& projects_;
  int w_;
  HourRow current_;
  HourRow grand_;
};

}  // namespace

void PrintTimeSummary(ReportOutput& out, ReportTally& tally, int month, int year) {
  const ReportMonth m = MonthOf(month, year);
  out.WriteText(out.Landscape() + out.Compressed());
  int w = out.LineWidth();
  out.TitleBlock(" Time Summary for  " + FormatDate("mm/yy", m.first));
  out.HeadingCell(LeftField("Project", w - 130));
  out.WriteLine(out.UnderlineOn() + std::string(kDayHeading) + out.UnderlineOff());

  ReportTable log(TableId::DailyLog, tally);
  ReportTable projects(TableId::Projects, tally);
  TimeGrid grid(out, projects, w);
  if (m.valid()) log.Seek(kKeyMonthProject, DateKey(m.first));
  DailyLogRecord r;
  std::string code;
  bool any = false;
  while (m.valid() && log.Next(r) && m.Holds(r.Tag(), r.Date())) {
    if (any && r.Project() != code) grid.ProjectLine(code);
    code = r.Project();
    any = true;
    grid.Add(r);
  }
  if (any) grid.ProjectLine(code);
  grid.GrandTotals();
}

}  // namespace calvora
