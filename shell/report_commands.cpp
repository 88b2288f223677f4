#include "shell/report_commands.h"

#include <string>
#include <vector>

#include "reports/report_run.h"
#include "shell/planner_app.h"
#include "shell/planner_resources.h"
#include "shell/report_dialogs.h"
#include "shell/working_date.h"
#include "tui/application.h"
#include "tui/commands.h"
#include "tui/input_line.h"
#include "tui/message_box.h"

namespace calvora::shell {
namespace {

constexpr int kReceiptNoticeMs = 8000;

// The planner tells report failures in an error box; the message names the
// destination and the reason.
class BoxReportUser : public ReportUser {
 public:
  void ReportError(std::string_view message) override {
    tui::messageBox(std::string(message), tui::mfError | tui::mfOKButton);
  }
};

// "Printed on PDF (job 12)": a notice on the status line of the planner,
// else an information box.
void ShowReceipt(const std::string& receipt) {
  if (auto* planner = dynamic_cast<PlannerApp*>(tui::Application::instance())) {
    planner->showNotice(receipt, kReceiptNoticeMs);
    return;
  }
  tui::messageBox(receipt, tui::mfInformation | tui::mfOKButton);
}

// The destination's input line: the one whose text may be that long.
tui::InputLine* DestinationLine(tui::Dialog& dialog) {
  for (tui::View* v : dialog.subviews()) {
    auto* line = dynamic_cast<tui::InputLine*>(v);
    if (line && line->maxLen == static_cast<int>(kDestinationMax)) return line;
  }
  return nullptr;
}

// Runs the report's dialog on `record` until it ends with anything but OK
// (false) or with an acceptable destination (true). A destination holding
// a control character (it would reach a file name or the spooler) is
// refused with a box; the dialog comes back with the entries and the
// destination selected.
bool RunReportDialog(tui::Application& app, ReportKind kind, DayNumber working, std::vector<uint8_t>& record) {
  for (bool refused = false;; refused = true) {
    std::unique_ptr<tui::Dialog> dialog = LoadResourceDialog(ReportDialogKey(kind), ReportDialogRecordSize(kind));
    if (dialog == nullptr) return false;
    if (refused) {
      if (tui::InputLine* line = DestinationLine(*dialog)) line->select();
    }
    if (app.executeDialog(dialog.get(), record.data()) != tui::cmOK) return false;
    dialog.reset();
    if (!HasControlCharacter(RequestOfDialogRecord(kind, working, record).destination)) return true;
    tui::messageBox(std::string(kControlInDestinationText), tui::mfError | tui::mfOKButton);
  }
}

}  // namespace

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

ReportSettings& PlannerReportSettings() {
  // Built from the configuration at the first call and then shared, so a change made by one report
  // is seen by the next.
  static ReportSettings settings = SettingsOfConfig();
  return settings;
}

bool HandleReportCommand(uint16_t command) {
  std::optional<ReportKind> kind = ReportOfCommand(command);
  if (!kind) return false;
  tui::Application* app = tui::Application::instance();
  if (app == nullptr) return true;
  DayNumber working = WorkingDate();
  std::vector<uint8_t> record = ReportDialogRecord(PresetRequest(*kind, working));
  if (!RunReportDialog(*app, *kind, working, record)) return true;
  BoxReportUser user;
  ReportOutcome outcome = RunReport(RequestOfDialogRecord(*kind, working, record), PlannerReportSettings(), user);
  if (outcome.printed && !outcome.receipt.empty()) ShowReceipt(outcome.receipt);
  return true;
}

ResourceEntries ReportResources() {
  ResourceEntries entries;
  for (ReportKind kind : {ReportKind::Daily, ReportKind::Weekly, ReportKind::Work, ReportKind::Time,
                          ReportKind::Projects, ReportKind::ToDo, ReportKind::Expenses}) {
    // kind is captured by value because the maker runs after this loop has ended.
    entries.push_back({ReportDialogKey(kind), [kind] { return MakeReportDialog(kind); }});
  }
  return entries;
}

}  // namespace calvora::shell
