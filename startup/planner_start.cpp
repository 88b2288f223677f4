/*
 * Takes the planner from its start flags to an exit code. An unload request is answered at once;
 * otherwise the store, the resource file and the terminal are opened in that order and the
 * application runs on them. In a resident start the application only asks whether to stay, is
 * saved as a byte image and goes, and the user's shell is hosted in its place. Each pop-up then
 * rebuilds the application from that image and saves it back. The table user interface is a
 * registered pointer to a local object, so it is set once the terminal is open and cleared before
 * that object goes.
 */
#include "startup/planner_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "agenda/local_time.h"
#include "agenda/reminder_watch.h"
#include "config/config_block.h"
#include "config/config_file.h"
#include "kinds/kinds.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_env.h"
#include "resident/planner_image.h"
#include "resident/resident_session.h"
#include "shell/commands.h"
#include "shell/data_files.h"
#include "shell/date_picker.h"
#include "shell/first_run.h"
#include "shell/planner_app.h"
#include "shell/planner_resources.h"
#include "shell/planner_table_ui.h"
#include "shell/printer_definition_kind.h"
#include "shell/shell_streams.h"
#include "startup/resident_reminders.h"
#include "startup/start_flags.h"
#include "store/store.h"
#include "tui/framework_kinds.h"
#include "tui/resource_file.h"
#include "tui/terminal_screen.h"

namespace calvora {

namespace {

constexpr int kExitFailure = 1;
// Kept apart from the general failure code, so the exit code alone tells that the resource file
// was missing or unreadable.
constexpr int kExitResourceError = 255;

// Only 1 means that the copy has gone; UnloadRequest relies on the same value.
const char* UnloadMessage(uint8_t result) {
  switch (result) {
    case 0: return "Unable to unload Calvora/TSR";
    case 1: return "Calvora/TSR unloaded";
    case 2: return "Unload cancelled by user";
    default: return "Serious error attempting to unload Calvora/TSR";
  }
}

// The copy resident in this shell (CALVORA_TSR) is asked to unload; its
// swap messages are off meanwhile and put back after.
int UnloadRequest(std::ostream& out) {
  const std::optional<resident::IdentificationRecord> copy =
      resident::FindResidentCopy(resident::kResidentName);
  if (!copy) {
    out << "Calvora/TSR not Installed\n";
  } else {
    resident::SetShowSwapMessages(*copy, 0);
    const uint8_t result = resident::CallUnloadEntry(*copy);
    // For any result but 1 the copy is still resident and gets its old setting back. `copy` is
    // const, so it still holds the value read before the 0 was sent.
    if (result != 1) resident::SetShowSwapMessages(*copy, copy->showSwapMessages);
    out << UnloadMessage(result) << "\n";
  }
  StoreCloseAll();
  StopStore();
  return 0;
}

// A fatal end of the planner inside a pop-up ends the planner, not the
// shell it hosts.
struct PlannerEnded {
  int code;
};

// Gives the opened file, or nullptr once the reason is written to `err`, so callers need no
// message of their own.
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

// `terminal` is the mode the opened terminal reports, not the one the switches ask for, so this is
// called after Terminal::open.
shell::PlannerStart StartOf(uint8_t flags, ScreenMode terminal) {
  shell::PlannerStart s;
  s.blackWhite = (flags & StartBlackWhite) != 0;
  s.mono = (flags & StartMono) != 0;
  s.color = (flags & StartColor) != 0;
  s.manyLines = (flags & StartManyLines) != 0;
  s.restoreDesktop = (flags & StartRestoreDesktop) != 0;
  s.resident = (flags & StartResident) != 0;
  s.firstRun = shell::IsFirstRun();
  s.terminalMode = TerminalMode(terminal);
  return s;
}

// The screen switches reach the terminal too: B, M and C apply in that
// order, so the last one given among them says how attributes are shown.
std::optional<ScreenMode> SwitchedMode(uint8_t flags) {
  // Tested from the last applied to the first: with both B and C set, Colour is returned and B is
  // not looked at.
  if (flags & StartColor) return ScreenMode::Colour;
  if (flags & StartMono) return ScreenMode::Monochrome;
  if (flags & StartBlackWhite) return ScreenMode::BlackWhite;
  return std::nullopt;
}

TerminalOptions OptionsOf(uint8_t flags, int fd = -1) {
  TerminalOptions options;
  options.mode = SwitchedMode(flags);
  options.rows50 = (flags & StartManyLines) != 0;
  // -1 stands for no descriptor of the caller's; resident starts pass the session's terminal
  // instead.
  options.fd = fd;
  return options;
}

// The planner inside a pop-up: the application is built from its image on
// the real terminal and gone again at the end.
class PopupPlanner : public resident::PlannerSide {
 public:
  // The restore-desktop switch is dropped because a pop-up takes its state from the image.
  PopupPlanner(uint8_t flags, resident::ResidentSession& session, ReminderWatch* reminders)
      : flags_(flags & ~StartRestoreDesktop), tty_(session.host().ttyFd()), session_(session),
        reminders_(reminders) {}

  // For reminders the box comes first; after Dismiss or Snooze the planner
  // goes again at once (the hosted program is back), after Open it stays.
  bool popup(std::vector<uint8_t>& image) override {
    // The body returns false, which withApp turns into 0, and that counts as success here. Only
    // -1, a planner that could not run or ended for good, makes this false.
    return withApp(image, [&](shell::PlannerApp& app) {
             app.setReminders(reminders_);
             const bool reminded = session_.popupReason() == resident::PopupReason::Reminders;
             // A pop-up for another reason goes straight to run() without asking about due
             // reminders.
             if (!reminded || app.showDueReminders() == shell::ReminderChoice::Open) app.run();
             app.setReminders(nullptr);
             // Saved after the run, so the next pop-up starts from what the user left. If
             // PlannerEnded is thrown earlier, the old image stays as it was.
             image = resident::SavePlannerImage(app);
             return false;
           }) >= 0;
  }

  // True only for OK in the dialog. A dialog that cannot be loaded counts as a refusal, and so
  // does a planner that could not run; after a refusal inside the application the image is saved
  // again for later pop-ups.
  bool confirmUnload(std::vector<uint8_t>& image) override {
    return withApp(image, [&](shell::PlannerApp& app) {
             std::unique_ptr<tui::View> dialog = shell::LoadResourceView(shell::kUnloadDialogKey);
             if (dialog && app.executeDialog(std::move(dialog)) == tui::cmOK) return true;
             image = resident::SavePlannerImage(app);
             return false;
           }) == 1;
  }

 private:
  // Runs `body` on the application rebuilt from `image`: 1 or 0 as `body`
  // says, -1 when the planner could not run or ended for good.
  template <class Body>
  int withApp(const std::vector<uint8_t>& image, Body body) {
    std::ostringstream why;
    std::unique_ptr<tui::ResourceFile> resources = OpenResources(why);
    if (!resources) return -1;
    Terminal terminal;
    if (!terminal.open(OptionsOf(flags_, tty_))) return -1;
    shell::PlannerTableUi tableUi;
    // Throwing leaves the application by unwinding, so the cleanup after the catch still runs and
    // the resident process lives on.
    tableUi.endProgram = [](int code, const std::string&) { throw PlannerEnded{code}; };
    SetTableUi(&tableUi);
    int result = -1;
    // The screen and the application live only inside this block, since both depend on the
    // terminal, which is closed further down.
    try {
      tui::TerminalScreen screen(terminal);
      shell::PlannerApp app(std::move(resources), &screen, StartOf(flags_, terminal.mode()));
      app.endProgram = [](int code) { throw PlannerEnded{code}; };
      resident::RestorePlannerImage(app, image);
      result = body(app) ? 1 : 0;
      app.detach();
    } catch (const PlannerEnded&) {
      result = -1;
    }
    // Also reached after PlannerEnded: `tableUi` is a local and must not stay registered once this
    // returns.
    SetTableUi(nullptr);
    terminal.close();
    // Tables are closed between pop-ups, but the store itself stays started until RunPlanner ends.
    StoreCloseAll();
    return result;
  }

  uint8_t flags_;
  int tty_;
  resident::ResidentSession& session_;
  // Not owned; null when reminders are off or could not start.
  ReminderWatch* reminders_;
};

// The reminders of the configuration file's [reminders] section, with the
// configuration block's first slot of the day for things to do.
ReminderSettings PlannerReminderSettings() {
  return ReminderSettings::From(UserConfig(), Config().DayStartTime());
}

std::string UserShell() {
  const char* shell = std::getenv("SHELL");
  // A SHELL that is set but empty falls back to /bin/sh too.
  return shell && *shell ? shell : "/bin/sh";
}

// Waits for a line so that the message can be read, then gives exit code 0: a planner that could
// not go resident ends normally.
int GoResidentFailed(std::ostream& out) {
  out << "Error going resident - press return" << std::endl;
  std::string line;
  std::getline(std::cin, line);
  return 0;
}

// After "GoResDialog": the application becomes its image and goes; the
// shell is hosted until it ends.
int StayResident(uint8_t flags, std::vector<uint8_t> image, resident::ResidentSession& session,
                 std::ostream& out, std::ostream& err) {
  std::unique_ptr<ResidentReminders> reminders;
  if (PlannerReminderSettings().enabled) {
    reminders = std::make_unique<ResidentReminders>(session, PlannerReminderSettings());
    std::string problem;
    // A failed start costs only the reminders: the problem is told, the pointer is cleared and the
    // planner still goes resident.
    if (!reminders->Start(&problem)) {
      err << "calvora: " << problem << "\n";
      reminders.reset();
    }
  }
  // Declared after `reminders`, so it is destroyed first and its pointer to the watch never
  // outlives the watch.
  PopupPlanner planner(flags, session, reminders ? &reminders->watch() : nullptr);
  session.setPlanner(&planner);
  int status = 0;
  std::string why;
  const auto result =
      session.GoResident(std::move(image), Config().SwapDirectory(), UserShell(), &status, &why);
  // `planner` is a local, so the session must let go of it before this function returns.
  session.setPlanner(nullptr);
  switch (result) {
    case resident::ResidentSession::GoResult::Ended: return 0;
    case resident::ResidentSession::GoResult::SwapFailed:
      out << resident::kSwapErrorMessage << "\n";
      return kExitFailure;
    // NoShell and NoSwap leave the switch for the message that waits for return, while a failed
    // swap ends at once with exit code 1.
    case resident::ResidentSession::GoResult::NoShell: err << "calvora: " << why << "\n"; break;
    case resident::ResidentSession::GoResult::NoSwap:
      if (!why.empty()) err << "calvora: " << why << "\n";
      break;
  }
  return GoResidentFailed(out);
}

// A null `session` means an ordinary run. With one, the application only puts the go-resident
// question, and its main loop is not run here.
int RunInTerminal(uint8_t flags, std::unique_ptr<tui::ResourceFile> resources, std::ostream& out,
                  std::ostream& err, resident::ResidentSession* session) {
  Terminal terminal;
  std::string why;
  if (!terminal.open(OptionsOf(flags, session ? session->host().ttyFd() : -1), &why)) {
    err << "calvora: " << why << "\n";
    return kExitFailure;
  }
  shell::PlannerTableUi tableUi;
  SetTableUi(&tableUi);
  bool staying = false;
  std::vector<uint8_t> image;
  {
    // This block ends the application and the screen before the terminal is closed, and before any
    // shell is hosted on the same terminal.
    tui::TerminalScreen screen(terminal);
    shell::PlannerStart start = StartOf(flags, terminal.mode());
    // Under the go-resident question no hint: the first pop-up shows it.
    if (session) start.firstRun = false;
    shell::PlannerApp app(std::move(resources), &screen, start);
    if (session) {
      std::unique_ptr<tui::View> dialog = shell::LoadResourceView(shell::kGoResDialogKey);
      // Without the dialog, or with any answer but OK, `staying` remains false and the planner
      // ends with code 0.
      staying = dialog && app.executeDialog(std::move(dialog)) == tui::cmOK;
      if (staying) image = resident::SavePlannerImage(app);
    } else {
      std::unique_ptr<ReminderWatch> reminders;
      if (PlannerReminderSettings().enabled) {
        reminders = std::make_unique<ReminderWatch>(PlannerReminderSettings());
        reminders->Load(NowMoment());  // the planner's idle refreshes it: no descriptors
        app.setReminders(reminders.get());
      }
      app.run();
      // The watch is destroyed at the end of this branch while the application lives on a little
      // longer, so the pointer is taken back first.
      app.setReminders(nullptr);
    }
    app.detach();
  }
  SetTableUi(nullptr);
  terminal.close();
  StoreCloseAll();
  // `staying` can only be true when there is a session, which makes the dereference below valid.
  if (!staying) return 0;
  return StayResident(flags, std::move(image), *session, out, err);
}

// The checks before a resident start; the session, or nullptr after the
// failure was told (exit code in `code`).
std::unique_ptr<resident::ResidentSession> ResidentChecks(std::ostream& out, std::ostream& err, int& code) {
  // Set to failure up front, so every early return carries it; only the end of the function
  // changes it to 0.
  code = kExitFailure;
  if (resident::FindResidentCopy(resident::kResidentName)) {
    out << "Calvora/TSR is already loaded. Aborting...\n";
    return nullptr;
  }
  // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps the open
  // from changing the controlling terminal.
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0 || !::isatty(tty)) {
    if (tty >= 0) ::close(tty);
    err << "calvora: there is no terminal to run on (/dev/tty cannot be opened)\n";
    return nullptr;
  }
  auto session = std::make_unique<resident::ResidentSession>(tty, Config().HotKey(),
                                                             detectEscDelay(TerminalEnv::fromProcess()));
  std::string why;
  // Registration is tried only after the kernel is ready. `why` is filled by registration alone,
  // so it is empty when the first step fails.
  if (!session->InitResidentKernel() || !session->RegisterResidentCopy(&why)) {
    out << "Unable to install TSR manager\n";
    if (!why.empty()) err << "calvora: " << why << "\n";
    // The session was built on this descriptor, so it goes before the descriptor is closed.
    session.reset();
    ::close(tty);
    return nullptr;
  }
  if (!session->DefinePopup()) {
    out << "Unable to define PopUp\n";
    session.reset();
    ::close(tty);
    return nullptr;
  }
  code = 0;
  return session;
}

}  // namespace

// Must run before views are loaded from the resource file, since their kinds are looked up in the
// registry.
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
  // Unload wins over a resident start: with both flags set, only the unload is carried out.
  if (flags & StartUnload) return UnloadRequest(out);
  std::unique_ptr<resident::ResidentSession> session;
  if (flags & StartResident) {
    int code = 0;
    // Done before the store starts, so a second resident copy is turned away without opening
    // anything.
    session = ResidentChecks(out, err, code);
    if (!session) return code;
  }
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
  const int code = RunInTerminal(flags, std::move(resources), out, err, session.get());
  StopStore();
  // The session does not outlive this function, and the terminal and pop-ups that used its
  // descriptor have ended by now.
  if (session) ::close(session->host().ttyFd());
  return code;
}

}  // namespace calvora
