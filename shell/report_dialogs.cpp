/*
 * Builds each report's dialog from one table and converts between a ReportRequest and the bytes
 * its controls exchange. The table supplies the key, title, help context and intro, and also maps
 * a menu command to its report. Which period fields a report has is asked of UsesDateText and
 * UsesMonthAndYear everywhere, so layout, record size, writer and reader must agree. A request
 * becomes bytes through ReportDialogRecord, and RequestOfDialogRecord turns the filled-in bytes
 * back into a request.
 */
#include "shell/report_dialogs.h"

#include <algorithm>
#include <array>
#include <string>

#include "datetime/text.h"
#include "shell/commands.h"
#include "shell/help_contexts.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/commands.h"
#include "tui/draw_buffer.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/static_text.h"
#include "tui/view_flags.h"

namespace calvora::shell {
namespace {

struct ReportDialogInfo {
  ReportKind kind;
  uint16_t command;
  const char* key;
  const char* title;
  uint16_t help;
  const char* intro;  // what the report holds, shown above the fields
};

// Searched by kind or by command, so the order matters only for the first entry, which InfoOf
// falls back to. Each kind and each command needs a single row, since the first match wins.
const std::array<ReportDialogInfo, 7> kDialogs = {{
    {ReportKind::Daily, cmDailyReport, kDailyReportDialogKey, "Daily Summary", hcDailyReport,
     "Open things to do, and the appointments, work, expenses and things done of the "
     "working date."},
    {ReportKind::Weekly, cmWeeklyReport, kWeeklyReportDialogKey, "Weekly Overview", hcWeeklyReport,
     "The week (Sunday to Saturday) around the date: the days before it list their work "
     "log, the date and the days after it their appointments."},
    {ReportKind::Work, cmWorkReport, kWorkReportDialogKey, "Work Report", hcWorkReport,
     "The work logged on the date and the things done that were due on it."},
    {ReportKind::Time, cmTimeReport, kTimeReportDialogKey, "Time Summary", hcTimeReport,
     "Hours of work per project and day of the month."},
    {ReportKind::Projects, cmProjectReport, kProjectReportDialogKey, "Project Listing", hcProjectReport,
     "Every project with its due date, remark and manager."},
    {ReportKind::ToDo, cmToDoReport, kToDoReportDialogKey, "Things To Do", hcToDoReport,
     "Every open thing to do, the oldest first."},
    {ReportKind::Expenses, cmExpenseReport, kExpenseReportDialogKey, "Expense Report", hcExpenseReport,
     "The month's expenses per project and category."},
}};

// A kind without a row gets the first one, so the reference is valid for any argument and lives as
// long as the program.
const ReportDialogInfo& InfoOf(ReportKind kind) {
  for (const ReportDialogInfo& d : kDialogs) {
    if (d.kind == kind) return d;
  }
  return kDialogs[0];
}

constexpr int kDialogWidth = 52;

// Inserts an input line of `max` characters at (x, y) with its label on the
// row above.
// The label is as wide as its text needs, the line as `width`.
void AddField(tui::Dialog& d, int x, int y, int width, int max, const std::string& label) {
  // The line comes before its label because the label is given a pointer to it.
  auto* line = d.add<tui::InputLine>(tui::Rect(x, y + 1, x + width, y + 2), max);
  int label_width = std::max(width, tui::cstrLen(label) + 2);
  d.add<tui::Label>(tui::Rect(x, y, x + label_width, y + 1), label, line);
}

// Columns an input line of `max` characters needs to show all of them with
// the cursor after the last.
int LineWidthFor(size_t max) { return static_cast<int>(max) + 3; }

// Adds the fields of the report's period; returns the next free row.
int AddPeriodFields(tui::Dialog& d, ReportKind kind, int y) {
  // The 3 rows taken are the label, the line and a blank one. MakeReportDialog counts the same 3
  // in its height.
  if (UsesDateText(kind)) {
    AddField(d, 3, y, LineWidthFor(kDateTextMax), kDateTextMax, "Report ~d~ate");
    return y + 3;
  }
  if (UsesMonthAndYear(kind)) {
    int max = static_cast<int>(MonthYearMax(kind));
    // With at most 8 characters a line is 11 columns wide, so the month covers columns 3 to 13 and
    // stays clear of the year at 19.
    AddField(d, 3, y, LineWidthFor(max), max, "~M~onth");
    AddField(d, 19, y, LineWidthFor(max), max, "~Y~ear");
    return y + 3;
  }
  return y;
}

// Appends a field of fixed size, 1 + max bytes, whatever the text's length. "12" with a max of 5
// gives 2, '1', '2', 0, 0, 0. The count must fit a byte, so max may not exceed 255.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t max) {
  size_t n = std::min(text.size(), max);
  out.push_back(static_cast<uint8_t>(n));
  size_t at = out.size();
  out.resize(at + max, 0);
  std::copy_n(text.begin(), n, out.begin() + static_cast<long>(at));
}

// Reads a text field at `at` and moves past it.
std::string TakeText(std::span<const uint8_t> record, size_t& at, size_t max) {
  // A length byte above max is cut to it, so a bad count cannot pull in bytes of the next field.
  // The caller must have checked that the whole field lies within the record.
  size_t n = std::min<size_t>(record[at], max);
  std::string s(record.begin() + static_cast<long>(at) + 1, record.begin() + static_cast<long>(at + 1 + n));
  // Steps over the padding too, not just the n characters used.
  at += 1 + max;
  return s;
}

// Must equal what ReportDialogRecord writes for the period. Zero also tells MakeReportDialog to
// leave out the period rows.
size_t PeriodFieldsSize(ReportKind kind) {
  if (UsesDateText(kind)) return 1 + kDateTextMax;
  if (UsesMonthAndYear(kind)) return 2 * (1 + MonthYearMax(kind));
  return 0;
}

}  // namespace

std::optional<ReportKind> ReportOfCommand(uint16_t command) {
  for (const ReportDialogInfo& d : kDialogs) {
    if (d.command == command) return d.kind;
  }
  return std::nullopt;
}

const char* ReportDialogKey(ReportKind kind) { return InfoOf(kind).key; }
const char* ReportDialogTitle(ReportKind kind) { return InfoOf(kind).title; }
uint16_t ReportDialogHelpContext(ReportKind kind) { return InfoOf(kind).help; }

std::unique_ptr<tui::Dialog> MakeReportDialog(ReportKind kind) {
  const ReportDialogInfo& info = InfoOf(kind);
  // The intro lines up with the labels' and fields' texts (column 4).
  const int inner = kDialogWidth - 8;
  // Wrapped at the same width as the StaticText below, so the rows reserved match the rows drawn.
  int intro_rows = static_cast<int>(tui::layoutText(info.intro, inner).size());
  // Row 0 is the frame and row 1 is blank; the + 1 leaves a blank row under the intro. With a
  // two-row intro and period fields, the period starts at row 5, the destination at 8, the check
  // box at 11 and the buttons at 13, for a height of 16.
  int y = 2 + intro_rows + 1;
  // Rows: intro, period fields, destination, check box, buttons, frame.
  int height = y + (PeriodFieldsSize(kind) ? 3 : 0) + 3 + 2 + 2 + 1;
  auto d = std::make_unique<tui::Dialog>(tui::Rect(0, 0, kDialogWidth, height), info.title);
  d->options |= tui::ofCenterX | tui::ofCenterY;
  d->helpCtx = info.help;
  d->add<tui::StaticText>(tui::Rect(4, 2, 4 + inner, 2 + intro_rows), info.intro);
  // From here the controls are added in the order of the data record: period, destination,
  // options. Moving one means changing the record functions as well.
  y = AddPeriodFields(*d, kind, y);
  AddField(*d, 3, y, kDialogWidth - 6, kDestinationMax, "~P~rint to (PRN or a file name)");
  y += 3;
  d->add<tui::CheckBoxes>(tui::Rect(3, y, kDialogWidth - 3, y + 1),
                          std::vector<std::string>{"~N~o printer codes (plain text)"});
  y += 2;
  d->add<tui::Button>(tui::Rect(kDialogWidth - 28, y, kDialogWidth - 17, y + 2), " ~O~K ", tui::cmOK,
                      tui::bfDefault);
  d->add<tui::Button>(tui::Rect(kDialogWidth - 15, y, kDialogWidth - 3, y + 2), " ~C~ancel ", tui::cmCancel,
                      tui::bfNormal);
  return d;
}

// For the weekly report this is 9 + 80 + 2 = 91 bytes.
size_t ReportDialogRecordSize(ReportKind kind) {
  return PeriodFieldsSize(kind) + kDestinationFieldSize + kOptionsFieldSize;
}

std::vector<uint8_t> ReportDialogRecord(const ReportRequest& request) {
  std::vector<uint8_t> out;
  if (UsesDateText(request.kind)) PutText(out, request.date_text, kDateTextMax);
  if (UsesMonthAndYear(request.kind)) {
    PutText(out, request.month_text, MonthYearMax(request.kind));
    PutText(out, request.year_text, MonthYearMax(request.kind));
  }
  PutText(out, request.destination, kDestinationMax);
  // Low byte first: 0x0102 is stored as 02, 01.
  out.push_back(static_cast<uint8_t>(request.options & 0xFF));
  out.push_back(static_cast<uint8_t>(request.options >> 8));
  return out;
}

ReportRequest RequestOfDialogRecord(ReportKind kind, DayNumber working_date,
                                    std::span<const uint8_t> record) {
  ReportRequest r = PresetRequest(kind, working_date);
  // This one check covers every read below, none of which tests bounds. A short record yields the
  // preset request unchanged, and surplus bytes are ignored.
  if (record.size() < ReportDialogRecordSize(kind)) return r;
  size_t at = 0;
  if (UsesDateText(kind)) r.date_text = TakeText(record, at, kDateTextMax);
  if (UsesMonthAndYear(kind)) {
    r.month_text = TakeText(record, at, MonthYearMax(kind));
    r.year_text = TakeText(record, at, MonthYearMax(kind));
  }
  r.destination = Trim(TakeText(record, at, kDestinationMax));
  r.options = static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
  return r;
}

}  // namespace calvora::shell
