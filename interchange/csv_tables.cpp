/*
 * Writes the records of three tables as CSV text, reads such text back into typed records and
 * imports them into the store. Reading goes from CsvRows to ReadHeader, which picks the table and
 * maps lower-case column names to positions, and then to one CellReader a row, whose conversions
 * report bad cells and keep that row out of the content. ImportCsv works on the CsvContent that
 * ReadCsvTable filled, and the table set from the header decides which of its record lists is
 * used.
 */
#include "interchange/csv_tables.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "interchange/csv_reader.h"
#include "interchange/record_uid.h"

namespace calvora::interchange {
namespace {

// These arrays serve both ways: Header writes the names in this order, and Knows accepts them when
// reading. The cells in the matching WriteCsv are listed by hand, so a column added or moved here
// must be added or moved there too.
constexpr const char* kLogColumns[] = {"UID", "Date", "StartTime", "EndTime", "Project", "Task", "Billable"};
constexpr const char* kExpenseColumns[] = {"UID",  "Date",    "Amount",  "Category",
                                           "Note", "Project", "Billable"};
constexpr const char* kProjectColumns[] = {"Code", "Name", "Remark", "Manager", "DueDate"};

std::string Lower(std::string_view s) {
  std::string l(s);
  // Through unsigned char, because tolower is undefined for the negative values that bytes of
  // UTF-8 text can have as char.
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

std::string IsoDate(DayNumber d) {
  // A day outside the calendar becomes an empty cell, which CellReader::Date turns into NoDate
  // where the column is not required.
  if (d < 0 || d > kLastDay) return {};
  return FormatDate("yyyy-mm-dd", d);
}
std::string IsoTime(DaySeconds t) {
  if (t < 0 || t >= kSecondsPerDay) return {};
  return FormatTime("hh:mm:ss", t);
}
std::string AmountText(double v) {
  char buf[64];
  double cents = v * 100;
  // Whole cents get two decimals, the rest up to 12 significant digits: 12.5 gives "12.50", while
  // 0.125 is 12.5 cents and stays "0.125". The tolerance is needed because a product such as
  // 1234.56 * 100 need not be exactly whole in binary.
  if (std::fabs(cents - std::round(cents)) < 1e-6 && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.2f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.12g", v);
  }
  return buf;
}

template <size_t N>
std::string Header(const char* const (&columns)[N]) {
  std::string h;
  for (size_t i = 0; i < N; ++i) h += std::string(i ? "," : "") + columns[i];
  return h + "\r\n";
}

std::string Row(std::initializer_list<std::string> cells) {
  std::string row;
  bool first = true;
  for (const std::string& c : cells) {
    row += (first ? "" : ",") + CsvField(c);
    first = false;
  }
  return row + "\r\n";
}

std::string Out(const std::string& cp437) { return ToOutsideText(cp437); }
std::string YesNo(bool b) { return b ? "yes" : "no"; }

// ---- reading ------------------------------------------------------------------

// The cells of one row by column name, and the conversions that name the
// row's line when a cell does not fit.
class CellReader {
 public:
  // Holds references only, so the column map, the row, the counts and the faults must outlive the
  // reader. The line is set in the counts here, before a Text call hands them on.
  CellReader(const std::map<std::string, size_t>& columns, const CsvRow& row, TextCounts& counts,
             std::vector<InputFault>& faults)
      : columns_(columns), row_(row), counts_(counts), faults_(faults) {
    counts_.line = row.line;
  }

  bool ok() const { return ok_; }

  // A column the header leaves out, a row too short to reach it and an empty cell all come back as
  // "". Each conversion decides for itself whether that is a default or a fault.
  std::string Raw(const char* column) const {
    auto it = columns_.find(Lower(column));
    if (it == columns_.end() || it->second >= row_.fields.size()) return {};
    return row_.fields[it->second];
  }
  std::string Text(const char* column, size_t max) { return ToPlannerText(Raw(column), max, counts_, column); }
  DayNumber Date(const char* column, bool required) {
    std::string v = Raw(column);
    if (v.empty() && !required) return NoDate;
    DayNumber d = NoDate;
    // The length and the dashes are checked first because %4d and %2d also take fewer digits:
    // "2026-3-10" has nine characters and is refused. A day that does not exist, such as
    // 2026-02-30, passes the shape but gets NoDate from DayNumberOf, so both end in the same
    // fault.
    if (v.size() == 10 && v[4] == '-' && v[7] == '-') {
      int y = 0, m = 0, day = 0;
      if (std::sscanf(v.c_str(), "%4d-%2d-%2d", &y, &m, &day) == 3) d = DayNumberOf(day, m, y);
    }
    if (d == NoDate)
      Fault(std::string(column) + " '" + v +
            "' is not a date (YYYY-MM-DD) of the planner's calendar (1600-01-01 to 3999-12-31)");
    return d;
  }
  DaySeconds Time(const char* column) {
    std::string v = Raw(column);
    if (v.empty()) return NoTime;
    int h = 0, m = 0, s = 0;
    char tail = 0;
    // The %c catches a character left over after the seconds. "23:15" converts two numbers and
    // leaves s at 0, "23:15:30" converts three, and "1:15:30x" has eight characters but four
    // conversions, so it is refused.
    int n = std::sscanf(v.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail);
    bool shaped = (v.size() == 5 && n == 2) || (v.size() == 8 && n == 3);
    if (!shaped || !TimeIsValid(h, m, s)) {
      Fault(std::string(column) + " '" + v + "' is not a time (HH:MM:SS)");
      return NoTime;
    }
    return SecondsOf(h, m, s);
  }
  bool Bool(const char* column) {
    std::string v = Lower(Raw(column));
    if (v == "yes" || v == "true" || v == "1" || v == "y") return true;
    // An empty cell or a column left out counts as no, without a fault.
    if (v.empty() || v == "no" || v == "false" || v == "0" || v == "n") return false;
    Fault(std::string(column) + " '" + Raw(column) + "' is not yes or no");
    return false;
  }
  std::optional<double> Amount(const char* column) {
    std::string v = Raw(column);
    size_t i = v.size() > 0 && (v[0] == '-' || v[0] == '+') ? 1 : 0;
    size_t digits = 0, point = 0;
    // Only digits and one point may follow the sign; anything else sets digits to 0, which also
    // marks the cell as bad. "-12.50" counts four digits, "1e5" is reset at the e. strtod
    // therefore never sees an exponent, hex or "inf". An empty cell has no digits either, which
    // makes the amount required.
    for (size_t k = i; k < v.size(); ++k) {
      if (v[k] >= '0' && v[k] <= '9') {
        ++digits;
      } else if (v[k] == '.' && point == 0) {
        ++point;
      } else {
        digits = 0;
        break;
      }
    }
    if (digits == 0 || digits > 18) {
      Fault(std::string(column) + " '" + v + "' is not an amount (digits with a decimal point)");
      return std::nullopt;
    }
    return std::strtod(v.c_str(), nullptr);
  }
  uint8_t Category(const char* column) {
    std::string v = Lower(Raw(column));
    if (v.empty()) return 0;
    // The name or the number is taken, the name without case. Empty means category 0; the 0
    // returned after a fault is not kept, because the row is then dropped.
    for (uint8_t c = 0; c <= ExpenseRecord::kLastCategory; ++c) {
      if (v == Lower(CategoryName(c)) || v == std::to_string(c)) return c;
    }
    Fault(std::string(column) + " '" + Raw(column) + "' is not an expense category");
    return 0;
  }
  // Clears ok_ for the rest of the row, but the conversions go on, so one row can report several
  // bad cells.
  void Fault(std::string text) {
    faults_.push_back({row_.line, std::move(text)});
    ok_ = false;
  }

 private:
  const std::map<std::string, size_t>& columns_;
  const CsvRow& row_;
  TextCounts& counts_;
  std::vector<InputFault>& faults_;
  bool ok_ = true;
};

std::optional<std::string> Identity(TableId table, const std::string& uid) { return StampOfUid(table, uid); }

// Every cell is converted before ok() is asked, so all the faults of the row are told at once and
// a half-read record is not stored. The stamp stays blank in the record; the identity from UID
// travels beside it.
void ReadLog(CellReader& c, CsvContent& out, size_t line) {
  DailyLogRecord r = DailyLogRecord::Blank("");
  r.SetDate(c.Date("Date", true));
  r.SetStartTime(c.Time("StartTime"));
  r.SetEndTime(c.Time("EndTime"));
  r.SetProject(c.Text("Project", DailyLogRecord::kProjectMax));
  r.SetTask(c.Text("Task", DailyLogRecord::kTaskMax));
  r.SetBillable(c.Bool("Billable"));
  if (c.ok()) out.logs.push_back({r, Identity(TableId::DailyLog, c.Raw("UID")), line});
}

void ReadExpense(CellReader& c, CsvContent& out, size_t line) {
  ExpenseRecord r = ExpenseRecord::Blank("");
  r.SetDate(c.Date("Date", true));
  std::optional<double> amount = c.Amount("Amount");
  // A cell that was no amount has its fault already, so the size is tested only for a value that
  // was read.
  if (amount && !r.SetAmount(*amount)) c.Fault("the amount is too large for the planner");
  r.SetCategory(c.Category("Category"));
  r.SetNote(c.Text("Note", ExpenseRecord::kNoteMax));
  r.SetProject(c.Text("Project", ExpenseRecord::kProjectMax));
  r.SetBillable(c.Bool("Billable"));
  if (c.ok()) out.expenses.push_back({r, Identity(TableId::Expense, c.Raw("UID")), line});
}

void ReadProject(CellReader& c, CsvContent& out, size_t line) {
  ProjectRecord r;
  r.SetCode(c.Text("Code", ProjectRecord::kCodeMax));
  r.SetName(c.Text("Name", ProjectRecord::kNameMax));
  r.SetRemark(c.Text("Remark", ProjectRecord::kRemarkMax));
  r.SetManager(c.Text("Manager", ProjectRecord::kManagerMax));
  r.SetDueDate(c.Date("DueDate", false));
  // Tested on the converted text, because the code is also the record's identity; the table has no
  // UID column.
  if (r.Code().empty()) c.Fault("a project needs a Code");
  if (c.ok()) out.projects.push_back({r, r.Code(), line});
}

// `name` must be in lower case already, since only the column names are lowered here.
template <size_t N>
bool Knows(const char* const (&columns)[N], const std::string& name) {
  for (const char* c : columns) {
    if (Lower(c) == name) return true;
  }
  return false;
}

// The table a header names, and its columns by name. False with a fault.
bool ReadHeader(const CsvRow& header, CsvContent& content, std::map<std::string, size_t>& columns,
                std::vector<InputFault>& faults) {
  for (size_t i = 0; i < header.fields.size(); ++i) {
    std::string name = Lower(header.fields[i]);
    // The keys are in lower case, so "Code,code" counts as a column named twice.
    if (!columns.emplace(name, i).second) {
      faults.push_back({header.line, "the column " + header.fields[i] + " is named twice"});
      return false;
    }
  }
  // The first match wins, and the check below then refuses columns of another table: a header with
  // both Task and Amount is taken as DAILYLOG and fails on Amount.
  if (columns.count("task") != 0) {
    content.table = TableId::DailyLog;
  } else if (columns.count("amount") != 0) {
    content.table = TableId::Expense;
  } else if (columns.count("code") != 0) {
    content.table = TableId::Projects;
  } else {
    faults.push_back({header.line,
                      "the header names no table's columns (Task for DAILYLOG, "
                      "Amount for EXPENSE, Code for PROJECTS)"});
    return false;
  }
  // The map runs in alphabetical order, so of several unknown columns the first by name is told,
  // not the first in the file. The index gives back its spelling in the header.
  for (const auto& [name, index] : columns) {
    bool known = content.table == TableId::DailyLog  ? Knows(kLogColumns, name)
                 : content.table == TableId::Expense ? Knows(kExpenseColumns, name)
                                                     : Knows(kProjectColumns, name);
    if (!known) {
      faults.push_back(
          {header.line, "the column " + header.fields[index] + " is not one of " + TableName(content.table)});
      return false;
    }
  }
  return true;
}

}  // namespace

std::string CategoryName(uint8_t category) { return ExpenseCategoryName(category); }

std::string WriteCsv(std::span<const DailyLogRecord> logs) {
  std::string out = Header(kLogColumns);
  for (const DailyLogRecord& r : logs) {
    out += Row({UidOfStamp(TableId::DailyLog, r.Stamp()), IsoDate(r.Date()), IsoTime(r.StartTime()),
                IsoTime(r.EndTime()), Out(r.Project()), Out(r.Task()), YesNo(r.Billable())});
  }
  return out;
}

std::string WriteCsv(std::span<const ExpenseRecord> expenses) {
  std::string out = Header(kExpenseColumns);
  for (const ExpenseRecord& r : expenses) {
    out += Row({UidOfStamp(TableId::Expense, r.Stamp()), IsoDate(r.Date()), AmountText(r.Amount()),
                CategoryName(r.Category()), Out(r.Note()), Out(r.Project()), YesNo(r.Billable())});
  }
  return out;
}

std::string WriteCsv(std::span<const ProjectRecord> projects) {
  std::string out = Header(kProjectColumns);
  for (const ProjectRecord& r : projects) {
    out += Row({Out(r.Code()), Out(r.Name()), Out(r.Remark()), Out(r.Manager()), IsoDate(r.DueDate())});
  }
  return out;
}

bool LooksLikeCsvHeader(std::string_view text) {
  std::vector<CsvRow> rows;
  std::vector<InputFault> faults;
  // Cut at the first LF, so the rest of the text is not parsed; without an LF the whole text is
  // the line. A blank first line gives no row and so false, although ReadCsvTable would skip it.
  std::string_view first = text.substr(0, text.find('\n'));
  if (!ReadCsv(first, rows, faults) || rows.empty()) return false;
  CsvContent content;
  std::map<std::string, size_t> columns;
  return ReadHeader(rows[0], content, columns, faults);
}

bool ReadCsvTable(std::string_view utf8, CsvContent& content, std::vector<InputFault>& faults) {
  TextLines lines(utf8);
  return ReadCsvTable(lines, content, faults);
}

// Each record is read into its table's form as it comes. A fault of the
// CSV form ends the reading and is the only one told (as when the whole
// text is read first).
bool ReadCsvTable(LineSource& lines, CsvContent& content, std::vector<InputFault>& faults) {
  // The size on entry is kept so that a CSV fault can drop what this call added and leave the
  // caller's earlier faults. CSV faults gather in `form` until then.
  const size_t start = faults.size();
  CsvRows reader(lines);
  CsvRow header, row;
  std::vector<InputFault> form;
  if (!reader.Next(header, form)) {
    if (!reader.failed()) form.push_back({0, "the file is empty"});
    faults.insert(faults.end(), form.begin(), form.end());
    return false;
  }
  std::map<std::string, size_t> columns;
  if (!ReadHeader(header, content, columns, faults)) {
    // As before: a CSV fault anywhere in the file is told in its place.
    while (reader.Next(row, form)) {
    }
    // Without a CSV fault in the remaining rows, the header's own fault stands.
    if (reader.failed()) {
      faults.resize(start);
      faults.insert(faults.end(), form.begin(), form.end());
    }
    return false;
  }
  size_t before = faults.size();
  while (reader.Next(row, form)) {
    // The row is refused but reading goes on, so later rows are checked too. Fewer fields than the
    // header are allowed, the missing ones reading as empty.
    if (row.fields.size() > header.fields.size()) {
      faults.push_back({row.line, "more fields than the header names"});
      continue;
    }
    CellReader c(columns, row, content.counts, faults);
    switch (content.table) {
      case TableId::DailyLog: ReadLog(c, content, row.line); break;
      case TableId::Expense: ReadExpense(c, content, row.line); break;
      default: ReadProject(c, content, row.line); break;
    }
  }
  // Rows read before the fault stay in content, so callers must go by the result.
  if (reader.failed()) {
    faults.resize(start);
    faults.insert(faults.end(), form.begin(), form.end());
    return false;
  }
  return faults.size() == before;
}

StoreStatus ImportCsv(CsvContent& content, const ImportOptions& options, ImportReport& report) {
  report.counts = content.counts;
  // One sequence for all three record types. Read must come first, then a Decide for each record,
  // then Write; a failed Read returns before any decision, and Finish is reached only after a
  // Write that succeeded.
  const auto run = [&](auto& import, auto& records) {
    ImportTables tables;
    StoreStatus s = import.Read(tables, content.table);
    if (!s.ok()) return s;
    for (auto& r : records) import.Decide(r.record, r.identity, content.table);
    s = import.Write(tables);
    return s.ok() ? tables.Finish() : s;
  };
  // The import's record type and the list must belong to the same table, as each list is filled
  // only for its own.
  if (content.table == TableId::DailyLog) {
    RecordImport<DailyLogRecord> logs(options, report);
    return run(logs, content.logs);
  }
  if (content.table == TableId::Expense) {
    RecordImport<ExpenseRecord> expenses(options, report);
    return run(expenses, content.expenses);
  }
  RecordImport<ProjectRecord> projects(options, report);
  return run(projects, content.projects);
}

}  // namespace calvora::interchange
