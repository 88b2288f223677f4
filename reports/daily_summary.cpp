/*
 * Prints five sections in a fixed order, handing each the line width that was read once at the
 * start. Every section writes its heading, opens its own ReportTable with the shared tally and
 * takes records until Next fails or a record falls outside the section. Four of them seek a date
 * first and stop at the first record of another day, so they rely on the key order of the table.
 * Headings go out before any record is read, which is why an empty section still shows them. Cells
 * sized from w take the room the fixed cells leave.
 */
#include "reports/daily_summary.h"

#include "datetime/text.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/todo_record.h"
#include "reports/report_keys.h"
#include "reports/work_duration.h"

namespace calvora {
namespace {

void ThingsToDo(ReportOutput& out, ReportTally& tally, int w) {
  out.WriteLine("--- Things To Do ---");
  out.HeadingCell("  Date   ");
  out.HeadingCell(LeftField("Entry", w - 27));
  out.HeadingCell(LeftField("Project", 15), true);
  ReportTable todo(TableId::Todo, tally);
  todo.Reset(kKeyDay);
  TodoRecord r;
  while (todo.Next(r)) {
    out.WriteLine(FormatDate("mm/dd/yy ", r.Date()) + LeftField(r.Item(), w - 27) + " " +
                  LeftField(r.Project(), 15));
  }
}

// "Start" and "End" cells with two blanks after each, outside the underline.
void TimeCells(ReportOutput& out) {
  out.WriteText(out.UnderlineOn() + "Start   " + out.UnderlineOff() + "  ");
  out.WriteText(out.UnderlineOn() + "End  " + out.UnderlineOff() + "  ");
}

// The 16 blanks equal the two time cells of the appointment's first line (9 + 7), so the details
// start under the topic. An empty value writes no line at all.
void AppointmentDetail(ReportOutput& out, const char* label, const std::string& value) {
  if (!value.empty()) out.WriteLine(std::string(16, ' ') + label + value);
}

void Appointments(ReportOutput& out, ReportTally& tally, int w, DayNumber day) {
  out.WriteLine("");
  out.WriteLine("--- Appointments ---");
  TimeCells(out);
  out.WriteLine(out.UnderlineOn() + LeftField("Details", w - 18) + out.UnderlineOff());
  ReportTable appts(TableId::Appts, tally);
  appts.SeekDay(day);
  ApptRecord r;
  // Next stands first because r may be read only after it succeeds. A record of another day or tag
  // ends the list; it is not skipped.
  while (appts.Next(r) && r.Date() == day && r.Tag() == kPlannerTag) {
    out.WriteLine(FormatTime("hh:mm te ", r.StartTime()) + FormatTime("hh:mm  ", r.EndTime()) +
                  LeftField(r.Topic(), w - 18));
    AppointmentDetail(out, "   With: ", r.With());
    AppointmentDetail(out, "  Where: ", r.Location());
    AppointmentDetail(out, "Project: ", r.Project());
    out.WriteLine("");
  }
}

const char* YesNo(bool b) { return b ? "Yes" : "No"; }

void WorkSummary(ReportOutput& out, ReportTally& tally, int w, DayNumber day) {
  out.WriteLine("");
  out.WriteLine("--- Work Summary ---");
  TimeCells(out);
  out.HeadingCell(LeftField("Details", w - 27));
  out.HeadingCell("Billable", true);
  ReportTable log(TableId::DailyLog, tally);
  log.SeekDay(day);
  DailyLogRecord r;
  while (log.Next(r) && r.Date() == day) {
    out.WriteText(FormatTime("hh:mm te ", r.StartTime()) + FormatTime("hh:mm ", r.EndTime()) +
                  " For: " + LeftField(r.Project(), w - 27));
    out.WriteLine(YesNo(r.Billable()));
    out.WriteLine("Length:  " + FormatTime("hh:mm  ", Duration(r.StartTime(), r.EndTime())) + r.Task());
    out.WriteLine("");
  }
}

// At w = 80 the note gets 23 characters. The cells of 20, 23, 10 and 16, each followed by a blank,
// then put Yes or No at column 73, counted from 0.
void Expenses(ReportOutput& out, ReportTally& tally, int w, DayNumber day) {
  out.WriteLine("");
  out.WriteLine("--- Expenses ---");
  out.HeadingCell(LeftField("Project", 20));
  out.HeadingCell(LeftField("Description", w - 57));
  out.HeadingCell(LeftField("Amount", 10));
  out.HeadingCell(LeftField("Category", 16));
  out.HeadingCell("Billable", true);
  ReportTable expenses(TableId::Expense, tally);
  expenses.SeekDay(day);
  ExpenseRecord r;
  while (expenses.Next(r) && r.Date() == day) {
    out.WriteText(LeftField(r.Project(), 20) + " " + LeftField(r.Note(), w - 57) + " " +
                  RealToText(r.Amount(), 10, 2) + " " + LeftField(ExpenseCategoryName(r.Category()), 16) +
                  " ");
    out.WriteLine(YesNo(r.Billable()));
  }
}

void TasksCompleted(ReportOutput& out, ReportTally& tally, int w, DayNumber day) {
  out.WriteLine("");
  out.WriteLine("--- Tasks Completed Today ---");
  out.HeadingCell("  Date   ");
  out.HeadingCell(LeftField("Entry", w - 32));
  out.HeadingCell(LeftField("Project", 20), true);
  ReportTable done(TableId::Done, tally);
  // Both the seek and the loop use the due date, while the date printed is r.Date(). An entry
  // dated the 15th but due the 16th is missing from the report of the 15th.
  done.Seek(kKeyDueDate, DateKey(day));
  TodoRecord r;
  while (done.Next(r) && r.DueDate() == day && r.Tag() == kPlannerTag) {
    out.WriteLine(FormatDate("mm/dd/yy ", r.Date()) + LeftField(r.Item(), w - 32) + " " +
                  LeftField(r.Project(), 20));
  }
}

}  // namespace

void PrintDailySummary(ReportOutput& out, ReportTally& tally, DayNumber working_date) {
  int w = out.LineWidth();
  out.TitleBlock(" Daily Summary for " + FormatDate("mm/dd/yy", working_date));
  ThingsToDo(out, tally, w);
  Appointments(out, tally, w, working_date);
  WorkSummary(out, tally, w, working_date);
  Expenses(out, tally, w, working_date);
  TasksCompleted(out, tally, w, working_date);
}

}  // namespace calvora
