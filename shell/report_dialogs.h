// The seven report dialogs: their keys in CALVORA.REZ, their layout, and
// their data records.
//
// Data record of a report dialog, in the order of its controls (a text is a
// length byte followed by its maximum number of CP437 bytes; the word is
// little-endian):
//
//   report                   fields first                  size
//   daily, projects, to-do   -                                0
//   weekly, work             date text, at most 8             9
//   time summary             month, year texts, at most 8    18
//   expense report           month, year texts, at most 5    12
//   every report, last       destination text, at most 79    80
//                            options word (check boxes)       2
//
// The options word is the value of the check boxes; any set box prints
// plain text without printer control strings.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "reports/report_request.h"
#include "tui/dialog.h"

namespace calvora::shell {

inline constexpr const char* kDailyReportDialogKey = "DayRptDialog";
inline constexpr const char* kWeeklyReportDialogKey = "WeekRptDialog";
inline constexpr const char* kWorkReportDialogKey = "WorkRptDialog";
inline constexpr const char* kTimeReportDialogKey = "TimeRptDialog";
inline constexpr const char* kProjectReportDialogKey = "ProjRptDialog";
inline constexpr const char* kToDoReportDialogKey = "ToDoRptDialog";
inline constexpr const char* kExpenseReportDialogKey = "ExpRptDialog";

inline constexpr size_t kDestinationFieldSize = 1 + kDestinationMax;
inline constexpr size_t kOptionsFieldSize = 2;

// The report a command prints (cmDailyReport ... cmWeeklyReport), if any.
std::optional<ReportKind> ReportOfCommand(uint16_t command);
// The resource key, title and help context of a report's dialog.
const char* ReportDialogKey(ReportKind kind);
const char* ReportDialogTitle(ReportKind kind);
uint16_t ReportDialogHelpContext(ReportKind kind);

// The dialog as CALVORA.REZ holds it: centred, OK as the default button.
std::unique_ptr<tui::Dialog> MakeReportDialog(ReportKind kind);

// Bytes of the data record of `kind`'s dialog.
size_t ReportDialogRecordSize(ReportKind kind);
// The data record holding the request's texts, destination and options
// (texts cut to their fields).
std::vector<uint8_t> ReportDialogRecord(const ReportRequest& request);
// The request a filled-in record asks for. The destination loses the blanks
// at its ends. `record` holds ReportDialogRecordSize(kind) bytes.
ReportRequest RequestOfDialogRecord(ReportKind kind, DayNumber working_date, std::span<const uint8_t> record);

}  // namespace calvora::shell
