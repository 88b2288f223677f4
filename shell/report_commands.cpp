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

}  // namespace

ReportSettings& PlannerReportSettings() {
  static ReportSettings settings = SettingsOfConfig();
  return settings;
}

bool HandleReportCommand(uint16_t command) {
  std::optional<ReportKind> kind = ReportOfCommand(command);
  if (!kind) return false;
  tui::Application* app = tui::Application::instance();
  if (app == nullptr) return true;
  const char* key = ReportDialogKey(*kind);
  std::unique_ptr<tui::Dialog> dialog = LoadResourceDialog(key, ReportDialogRecordSize(*kind));
  if (dialog == nullptr) return true;
  DayNumber working = WorkingDate();
  std::vector<uint8_t> record = ReportDialogRecord(PresetRequest(*kind, working));
  uint16_t ended = app->executeDialog(dialog.get(), record.data());
  dialog.reset();
  if (ended != tui::cmOK) return true;
  BoxReportUser user;
  ReportOutcome outcome = RunReport(RequestOfDialogRecord(*kind, working, record), PlannerReportSettings(), user);
  if (outcome.printed && !outcome.receipt.empty()) ShowReceipt(outcome.receipt);
  return true;
}

ResourceEntries ReportResources() {
  ResourceEntries entries;
  for (ReportKind kind : {ReportKind::Daily, ReportKind::Weekly, ReportKind::Work, ReportKind::Time,
                          ReportKind::Projects, ReportKind::ToDo, ReportKind::Expenses}) {
    entries.push_back({ReportDialogKey(kind), [kind] { return MakeReportDialog(kind); }});
  }
  return entries;
}

}  // namespace calvora::shell
