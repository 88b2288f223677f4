/*
 * Builds a week as two rows of text boxes in memory and writes each row out once it is complete. A
 * row has a fixed order of steps: empty the lines, append the boxes from left to right, copy the
 * blank interior down, then overwrite the blanks with entries. One page and one set of tables
 * serve both rows.
 */
#include "reports/weekly_overview.h"

#include "datetime/text.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/todo_record.h"
#include "reports/report_keys.h"

namespace calvora {

void WeekPage::Clear() {
  for (std::string& l : lines_) l.clear();
}

void WeekPage::AddBox(const std::string& top, char vertical, char horizontal, char bottom_left,
                      char bottom_right, bool blank_after) {
  std::string gap = blank_after ? " " : "";
  lines_[0] += top + gap;
  lines_[1] += vertical + std::string(static_cast<size_t>(c_), ' ') + vertical + gap;
  lines_[kLines - 1] += bottom_left + Replicate(horizontal, c_) + bottom_right + gap;
}

void WeekPage::AddDayBox(DayNumber day, bool double_lines) {
  using namespace box;
  char tl = double_lines ? kDoubleTopLeft : kTopLeft;
  char h = double_lines ? kDoubleHorizontal : kHorizontal;
  char tr = double_lines ? kDoubleTopRight : kTopRight;
  std::string picture = std::string{tl, h} + "mm/dd/yy";
  // One horizontal and the 8 date characters take 9 interior places; with c_ = 30, 21 more
  // complete the border.
  std::string top = FormatDate(picture, day) + Replicate(h, c_ - 9) + tr;
  AddBox(top, double_lines ? kDoubleVertical : kVertical, h, double_lines ? kDoubleBottomLeft : kBottomLeft,
         double_lines ? kDoubleBottomRight : kBottomRight, true);
}

void WeekPage::AddThingsToDoBox() {
  using namespace box;
  std::string top =
      std::string{kTopLeft, kHorizontal} + "Things to Do" + Replicate(kHorizontal, c_ - 13) + kTopRight;
  AddBox(top, kVertical, kHorizontal, kBottomLeft, kBottomRight, false);
}

void WeekPage::FillInteriors() {
  for (int i = 2; i < kLines - 1; ++i) lines_[i] = lines_[1];
}

void WeekPage::Put(int line, int start, std::string_view text) {
  if (line < 1 || line > kLines || start < 1) return;
  std::string& l = lines_[line - 1];
  size_t at = static_cast<size_t>(start - 1);
  if (at >= l.size()) return;
  // The cut to c_ keeps a long text off the right border, and replacing n characters by n keeps
  // the later boxes in place.
  size_t n = std::min({text.size(), static_cast<size_t>(c_), l.size() - at});
  l.replace(at, n, text.substr(0, n));
}

namespace {

template <class Record, class LineOf>
void FillDay(WeekPage& page, ReportTable& table, DayNumber day, int start, LineOf line_of) {
  table.SeekDay(day);
  Record r;
  int n = 1;
  // The count is tested before Next, so no record is read beyond the 28th. The first record with
  // another tag or date ends the day.
  while (n <= WeekPage::kEntryLines && table.Next(r) && r.Tag() == kPlannerTag && r.Date() == day) {
    ++n;
    page.Put(n, start, line_of(r));
  }
}

struct WeekTables {
  ReportTable log;
  ReportTable appts;
  ReportTable todo;
};

void FillDayBox(WeekPage& page, WeekTables& t, DayNumber day, DayNumber report_date, int start) {
  if (day < report_date) {
    FillDay<DailyLogRecord>(page, t.log, day, start, [](const DailyLogRecord& r) { return r.Task(); });
  } else {
    FillDay<ApptRecord>(page, t.appts, day, start, [](const ApptRecord& r) {
      return FormatTime("hh:mm ", r.StartTime()) + LeftField(r.With(), 35);
    });
  }
}

void FillThingsToDo(WeekPage& page, ReportTable& todo) {
  // Unlike the day boxes, this takes the first 28 records in key order without checking tag or
  // date.
  todo.Reset(kKeyDay);
  TodoRecord r;
  int n = 1;
  while (n <= WeekPage::kEntryLines && todo.Next(r)) {
    ++n;
    page.Put(n, page.InteriorStart(4), r.Item());
  }
}

void BuildRow(WeekPage& page, WeekTables& t, DayNumber first, int count, DayNumber report_date,
              bool things_to_do) {
  page.Clear();
  for (int k = 0; k < count; ++k) page.AddDayBox(first + k, first + k == report_date);
  if (things_to_do) page.AddThingsToDoBox();
  page.FillInteriors();
  for (int k = 0; k < count; ++k) {
    FillDayBox(page, t, first + k, report_date, page.InteriorStart(k + 1));
  }
  if (things_to_do) FillThingsToDo(page, t.todo);
}

void WritePage(ReportOutput& out, const WeekPage& page) {
  for (const std::string& l : page.lines()) out.WriteLine(l);
}

}  // namespace

void PrintWeeklyOverview(ReportOutput& out, ReportTally& tally, DayNumber report_date) {
  out.WriteText(out.Compressed() + out.Landscape() + out.EightLines());
  // Four boxes of c + 2 characters, each with a blank, take 4c + 12: a width of 132 gives c = 30.
  WeekPage page(out.LineWidth() / 4 - 3);
  out.WriteLine("Weekly Overview for " + FormatDate("mm/dd/yy", report_date));
  // Relies on WeekdayOf giving 0 for Sunday: a Wednesday goes back 3 days, and the second row
  // starts on Thursday.
  DayNumber sunday = report_date - WeekdayOf(report_date);
  WeekTables t{ReportTable(TableId::DailyLog, tally), ReportTable(TableId::Appts, tally),
               ReportTable(TableId::Todo, tally)};
  BuildRow(page, t, sunday, 4, report_date, false);
  WritePage(out, page);
  BuildRow(page, t, sunday + 4, 3, report_date, true);
  WritePage(out, page);
}

}  // namespace calvora
