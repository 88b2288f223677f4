#include "startup/planner_start.h"

#include <memory>
#include <optional>

#include "kinds/kinds.h"
#include "platform/terminal/terminal.h"
#include "shell/data_files.h"
#include "shell/date_picker.h"
#include "shell/planner_app.h"
#include "shell/planner_table_ui.h"
#include "shell/shell_streams.h"
#include "shell/printer_definition_kind.h"
#include "startup/start_flags.h"
#include "store/store.h"
#include "tui/resource_file.h"
#include "tui/stream_views.h"
#include "tui/terminal_screen.h"

namespace calvora {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitResourceError = 255;

// No resident copy can exist while the program has no resident mode, so the
// request always finds none.
int UnloadRequest(std::ostream& out) {
  out << "Calvora/TSR not Installed\n";
  StoreCloseAll();
  StopStore();
  return 0;
}

std::unique_ptr<tui::ResourceFile> OpenResources(std::ostream& err) {
  const std::string path = shell::FindDataFile(shell::kResourceFileName);
  if (path.empty()) {
    err << "calvora: " << shell::kResourceFileName
        << " not found (in the current directory, beside the program or in the data directory)\n";
    return nullptr;
  }
  std::unique_ptr<tui::ResourceFile> file = tui::ResourceFile::open(path);
  if (!file->ok()) {
    err << "calvora: " << path << " cannot be read (stream status " << file->status() << ", "
        << file->errorInfo() << ")\n";
    return nullptr;
  }
  return file;
}

uint16_t TerminalMode(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::BlackWhite: return tui::smBW80;
    case ScreenMode::Monochrome: return tui::smMono;
    case ScreenMode::Colour: break;
  }
  return tui::smCO80;
}

shell::PlannerStart StartOf(uint8_t flags, ScreenMode terminal) {
  shell::PlannerStart s;
  s.blackWhite = (flags & StartBlackWhite) != 0;
  s.mono = (flags & StartMono) != 0;
  s.color = (flags & StartColor) != 0;
  s.manyLines = (flags & StartManyLines) != 0;
  s.restoreDesktop = (flags & StartRestoreDesktop) != 0;
  s.resident = (flags & StartResident) != 0;
  s.terminalMode = TerminalMode(terminal);
  return s;
}

// The screen switches reach the terminal too: B, M and C apply in that
// order, so the last one given among them says how attributes are shown.
std::optional<ScreenMode> SwitchedMode(uint8_t flags) {
  if (flags & StartColor) return ScreenMode::Colour;
  if (flags & StartMono) return ScreenMode::Monochrome;
  if (flags & StartBlackWhite) return ScreenMode::BlackWhite;
  return std::nullopt;
}

int RunInTerminal(uint8_t flags, std::unique_ptr<tui::ResourceFile> resources,
                  std::ostream& err) {
  Terminal terminal;
  TerminalOptions options;
  options.mode = SwitchedMode(flags);
  options.rows50 = (flags & StartManyLines) != 0;
  std::string why;
  if (!terminal.open(options, &why)) {
    err << "calvora: " << why << "\n";
    return kExitFailure;
  }
  shell::PlannerTableUi tableUi;
  SetTableUi(&tableUi);
  {
    tui::TerminalScreen screen(terminal);
    shell::PlannerApp app(std::move(resources), &screen, StartOf(flags, terminal.mode()));
    if (flags & StartResident) app.showNotice(kResidentNotice, kResidentNoticeMs);
    app.run();
    app.detach();
  }
  SetTableUi(nullptr);
  terminal.close();
  return 0;
}

}  // namespace

void RegisterPlannerStreams(tui::StreamRegistry& registry) {
  tui::RegisterFrameworkKinds(registry);
  shell::RegisterShellStreams(registry);
  kinds::RegisterKindStreams(registry);
  shell::RegisterDatePickerKind(registry);
  shell::RegisterPrinterDefinitionKind(registry);
}

int RunPlanner(uint8_t flags, std::ostream& out, std::ostream& err) {
  shell::SetProgramPath(shell::SelfExecutablePath());
  RegisterPlannerStreams();
  if (flags & StartUnload) return UnloadRequest(out);
  StoreStatus s = StartStore(kPlannerReserve);
  if (!s.ok()) {
    out << "Error " << s.code() << " Insufficient memory for Calvora.\n";
    return kExitFailure;
  }
  std::unique_ptr<tui::ResourceFile> resources = OpenResources(err);
  if (!resources) {
    StopStore();
    return kExitResourceError;
  }
  const int code = RunInTerminal(flags, std::move(resources), err);
  StopStore();
  return code;
}

}  // namespace calvora
