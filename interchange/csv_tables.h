// DAILYLOG, EXPENSE and PROJECTS as comma-separated values: a header line
// naming the columns, then one record a line, UTF-8, CRLF. Dates are
// YYYY-MM-DD (empty for none), times HH:MM:SS (HH:MM read too), amounts
// with a decimal point, Billable "yes" or "no", the expense category by
// its name (its number 0-8 read too).
//
// | table    | columns, in the order written                         |
// |----------|-------------------------------------------------------|
// | DAILYLOG | UID, Date, StartTime, EndTime, Project, Task, Billable |
// | EXPENSE  | UID, Date, Amount, Category, Note, Project, Billable   |
// | PROJECTS | Code, Name, Remark, Manager, DueDate                   |
//
// A file read may give its columns in any order and leave some out; the
// header tells the table (Task: DAILYLOG, Amount: EXPENSE, Code: PROJECTS).
// UID is the identity of a work log entry or expense (record_uid.h), the
// Code that of a project.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/import_report.h"
#include "interchange/input_fault.h"
#include "interchange/line_source.h"
#include "interchange/planner_text.h"
#include "interchange/record_import.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/project_record.h"

namespace calvora::interchange {

template <class R>
struct CsvRecord {
  R record;
  std::optional<std::string> identity;
  size_t line = 0;
};

struct CsvContent {
  TableId table = TableId::DailyLog;
  std::vector<CsvRecord<DailyLogRecord>> logs;
  std::vector<CsvRecord<ExpenseRecord>> expenses;
  std::vector<CsvRecord<ProjectRecord>> projects;
  TextCounts counts;
};

// The name of expense category 0..8 ("Unknown" for any other value).
std::string CategoryName(uint8_t category);

std::string WriteCsv(std::span<const DailyLogRecord> logs);
std::string WriteCsv(std::span<const ExpenseRecord> expenses);
std::string WriteCsv(std::span<const ProjectRecord> projects);

// True when the first line of `text` is a header this reader knows.
bool LooksLikeCsvHeader(std::string_view text);

// Returns false when `faults` received any. OUT: content, faults.
bool ReadCsvTable(std::string_view utf8, CsvContent& content, std::vector<InputFault>& faults);
// The same, the records read from `lines` as they come.
bool ReadCsvTable(LineSource& lines, CsvContent& content, std::vector<InputFault>& faults);

// OUT: report. A failed store operation stops the writing and is returned.
StoreStatus ImportCsv(CsvContent& content, const ImportOptions& options, ImportReport& report);

}  // namespace calvora::interchange
