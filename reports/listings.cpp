/*
 * Writes three separate listings, each with a title, column headings and then one pass over its
 * tables. The work report seeks its date in two tables in turn and stops at the first record that
 * does not belong. The other two start at the beginning of a key and run to the end of the table,
 * using the working date in the title only.
 */
#include "reports/listings.h"

#include "records/daily_log_record.h"
#include "records/project_record.h"
#include "records/todo_record.h"
#include "reports/report_keys.h"
#include "reports/work_duration.h"

namespace calvora {

// At w = 80 the entry gets 49 characters, and the headings of 5, 49, 17 and 6 with three blanks
// between them fill the line exactly.
void PrintWorkReport(ReportOutput& out, ReportTally& tally, DayNumber report_date) {
  int w = out.LineWidth();
  out.TitleBlock(" Things accomplished on " + FormatDate("mm/dd/yy", report_date));
  out.WriteLine("--- Work Completed ---");
  out.HeadingCell("Start");
  out.HeadingCell(LeftField("Entry", w - 31));
  out.HeadingCell(LeftField("Project", 17));
  out.HeadingCell(" Time ", true);
  {
    // The inner block ends the life of the log table before the table of done things is opened.
    ReportTable log(TableId::DailyLog, tally);
    // NoDate lists nothing: undated entries share its keys but are no day's.
    if (report_date != NoDate) log.SeekDay(report_date);
    DailyLogRecord r;
    while (log.Next(r) && r.Date() == report_date && r.Tag() == kPlannerTag) {
      out.WriteLine(FormatTime("hh:mm ", r.StartTime()) + LeftField(r.Task(), w - 31) + " " +
                    LeftField(r.Project(), 17) + " " +
                    FormatTime("hh:mm", Duration(r.StartTime(), r.EndTime())));
    }
  }
  out.WriteLine("");
  out.WriteLine("--- Things Accomplished ---");
  out.HeadingCell(LeftField("Entry", w - 31));
  out.HeadingCell(LeftField("Project", 20), true);
  ReportTable done(TableId::Done, tally);
  if (report_date != NoDate) done.Seek(kKeyDueDate, DateKey(report_date));
  TodoRecord r;
  // Selects by due date, not by the entry's own date. The first record with another tag or due
  // date ends the list.
  while (done.Next(r) && r.Tag() == kPlannerTag && r.DueDate() == report_date) {
    out.WriteLine(LeftField(r.Item(), w - 31) + " " + LeftField(r.Project(), 20));
  }
}

void PrintProjectListing(ReportOutput& out, ReportTally& tally, DayNumber working_date) {
  out.TitleBlock("Project Listing as of " + FormatDate("mm/dd/yy", working_date));
  out.WriteLine("--- Projects ---");
  out.HeadingCell(LeftField(" Code", 25));
  out.HeadingCell(LeftField("Name", 40), true);
  ReportTable projects(TableId::Projects, tally);
  projects.Reset(kKeyProjectCode);
  ProjectRecord p;
  // Each project takes three lines. The due text is padded to 26 characters so that the remark
  // starts under the name, which follows a code of 25 and a blank.
  while (projects.Next(p)) {
    out.WriteLine(LeftField(p.Code(), 25) + " " + p.Name());
    out.WriteLine(LeftField("    Due: " + FormatDate("mm/dd/yy", p.DueDate()), 26) + p.Remark());
    out.WriteLine("Manager: " + p.Manager());
  }
}

void PrintToDoReport(ReportOutput& out, ReportTally& tally, DayNumber working_date) {
  out.TitleBlock(" Things to do for " + FormatDate("mm/dd/yy", working_date));
  out.WriteLine("--- Things To Do ---");
  out.HeadingCell("  Date   ");
  // The widths here are fixed and do not follow the line width: a record line takes 9 + 50 + 1 +
  // 20 = 80 characters.
  out.HeadingCell(LeftField("Entry", 50));
  out.HeadingCell(LeftField("Project", 20), true);
  ReportTable todo(TableId::Todo, tally);
  todo.Reset(kKeyDay);
  TodoRecord r;
  while (todo.Next(r)) {
    out.WriteLine(FormatDate("mm/dd/yy ", r.Date()) + LeftField(r.Item(), 50) + " " +
                  LeftField(r.Project(), 20));
  }
}

}  // namespace calvora
