/*
 * Runs the setup program's screen: it loads menu, status line and dialogs from resources and turns
 * menu commands into edits of the configuration held by `target_`. Each edit follows one path:
 * take the configuration, let the user fill in or choose, and transfer the result only after OK.
 * The program file is written by a separate command, writeProgram, which sends the whole body at
 * once. Damaged resource data goes through one handler, onStreamError, which as set up here ends
 * the process.
 */
#include "setup/setup_app.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/exit_chain.h"
#include "reports/printer_definition.h"
#include "setup/other_parms_record.h"
#include "setup/printer_def_record.h"
#include "setup/program_file.h"
#include "setup/setup_commands.h"
#include "setup/setup_help_contexts.h"
#include "setup/setup_views.h"
#include "shell/data_files.h"
#include "shell/help_contexts.h"
#include "shell/planner_resources.h"
#include "shell/printer_definition_kind.h"
#include "tui/help_file.h"
#include "tui/menu_bar.h"
#include "tui/message_box.h"
#include "tui/status_line.h"

namespace calvora::setup {

namespace {

bool IsFile(const std::string& path) { return !path.empty() && FileExists(path); }

// Everything of a stored printer definition but its four reserved bytes.
void CopyDefinition(const PrinterDefinition& from, ConfigBlock& to) {
  to.SetPrinterName(from.PrinterName());
  for (PrinterCode code : kAllPrinterCodes) to.SetCode(code, from.Code(code));
  // A size the block refuses becomes 0 instead of leaving the previous printer's size beside the
  // new printer's codes.
  if (!to.SetPaperWidth(from.PaperWidth())) to.SetPaperWidth(0);
  if (!to.SetPaperLength(from.PaperLength())) to.SetPaperLength(0);
  to.SetColumns10Cpi(static_cast<int16_t>(from.Columns10Cpi()));
  to.SetColumns12Cpi(static_cast<int16_t>(from.Columns12Cpi()));
  to.SetColumns16Cpi(static_cast<int16_t>(from.Columns16Cpi()));
}

}  // namespace

std::string StreamErrorText(int status, int info) {
  return "Error in stream: Code = " + std::to_string(status) + " Info = " + std::to_string(info);
}

SetupApp::SetupApp(std::unique_ptr<tui::ResourceFile> resources, std::unique_ptr<tui::ResourceFile> printers,
                   SetupTarget& target, tui::Screen* screen, uint16_t screenMode)
    : ResourceApp(std::move(resources), hcSetupDesktop), printers_(std::move(printers)), target_(target) {
  // This handler does not return, so code that reads a resource does not go on with broken data
  // while it is in place.
  onStreamError = [](int status, int info) {
    RunExitChain();  // the terminal first, so the line lands on the plain screen
    std::printf("%s\n", StreamErrorText(status, info).c_str());
    std::fflush(stdout);
    std::exit(1);
  };
  for (tui::ResourceFile* f : {resourceFile(), printers_.get()}) {
    // Either file may be absent. The hook calls through the onStreamError member, so a handler
    // assigned later takes effect without setting the hooks again. It holds `this`, so the object
    // must stay alive and in place while the streams are used.
    if (f)
      f->stream().setErrorHook([this](const tui::Stream& s) { onStreamError(s.status(), s.errorInfo()); });
  }
  // Comes after the hooks are set, so that an error met while loading the menu bar or status line
  // is already reported.
  initViews();
  attach(screen);
  setScreenMode(screenMode);
  drawView();
}

void SetupApp::initMenuBar() {
  if (auto bar = shell::LoadResourceViewAs<tui::MenuBar>(kPrintMenuBarKey)) {
    // Ownership goes to insert() with the move; menuBar keeps a plain pointer to the same view.
    // When loading fails, nothing is inserted.
    menuBar = static_cast<tui::MenuBar*>(insert(std::move(bar)));
  }
}

void SetupApp::initStatusLine() {
  if (auto line = shell::LoadResourceViewAs<tui::StatusLine>(kPrintStatusLineKey)) {
    statusLine = static_cast<tui::StatusLine*>(insert(std::move(line)));
    statusLine->hintSource = [](uint16_t ctx) { return SetupHint(ctx); };
  }
}

void SetupApp::handleEvent(tui::Event& event) {
  // The base class goes first, and what is still a command afterwards is looked at here.
  tui::Application::handleEvent(event);
  if (event.what != tui::evCommand) return;
  switch (event.message.command) {
    case cmPrinterDefinition: editPrinterDefinition(); break;
    case cmSelectPrinter: selectPrinter(); break;
    case cmOtherParameters: editOtherParameters(); break;
    case cmWriteProgram: writeProgram(); break;
    case cmPrintAbout: about(); break;
    // Returns without clearing, so an unknown command stays available to others. The commands
    // handled above are cleared below, even when their dialog was cancelled.
    default: return;
  }
  clearEvent(event);
}

void SetupApp::editPrinterDefinition() {
  std::unique_ptr<tui::View> dialog = shell::LoadResourceView(kPrinterDefDialogKey);
  if (!validView(dialog.get())) return;
  ConfigBlock config = target_.config();
  std::vector<uint8_t> record = PrinterDefRecord(config);
  // The buffer must hold whichever is larger, the dialog's data or the record: the dialog
  // exchanges dataSize() bytes, while the record functions read at fixed offsets. Extra bytes are
  // zero.
  record.resize(std::max(record.size(), dialog->dataSize()), 0);
  // A number typed wrong is told and shown again as typed, never taken as 0.
  for (;;) {
    // Leaving with anything but OK returns before the transfer below, so the configuration stays
    // as it was. The record lives outside the loop and so keeps what was typed for the next round.
    if (executeDialog(dialog.get(), record.data()) != tui::cmOK) return;
    const std::string bad = FirstBadNumber(record.data());
    if (bad.empty()) break;
    tui::messageBox(bad + ": entry is not a valid number", tui::mfError | tui::mfOKButton);
  }
  TakePrinterDefRecord(record.data(), config);
}

void SetupApp::selectPrinter() {
  if (!printers_) return;
  auto dialog = std::make_unique<SelectPrinterDialog>(printers_->keys());
  if (!validView(dialog.get())) return;
  if (executeDialog(dialog.get()) != tui::cmOK) return;
  // The dialog was built from keys(), and its index is used with keyAt() of the same file. The
  // range check covers a result that points at no entry.
  const int i = dialog->chosen();
  if (i < 0 || i >= printers_->count()) return;
  auto stored = printers_->getAs<tui::Object, shell::PrinterDefinitionObject>(printers_->keyAt(i));
  if (!stored) return;  // a damaged entry: the stream's error hook has spoken
  ConfigBlock config = target_.config();
  // Replaces name, codes, sizes and columns together, so earlier edits of the definition do not
  // survive the choice.
  CopyDefinition(stored->definition, config);
}

void SetupApp::editOtherParameters() {
  std::unique_ptr<tui::View> dialog = shell::LoadResourceView(kOtherParmsDialogKey);
  if (!validView(dialog.get())) return;
  ConfigBlock config = target_.config();
  std::vector<uint8_t> record = OtherParmsRecord(config);
  record.resize(std::max(record.size(), dialog->dataSize()), 0);
  // A wrong hot key or day is told and shown again as typed, never taken.
  for (;;) {
    if (executeDialog(dialog.get(), record.data()) != tui::cmOK) return;
    // The same loop as for the printer definition, but OtherParmsProblem supplies the complete
    // message, not just a field name.
    const std::string problem = OtherParmsProblem(record.data());
    if (problem.empty()) break;
    tui::messageBox(problem, tui::mfError | tui::mfOKButton);
  }
  TakeOtherParmsRecord(record.data(), config);
}

bool SetupApp::writeProgram() {
  PatchFile& file = *target_.file;
  file.WriteAt(target_.bodyPosition, target_.body(), config_layout::kBodySize);
  // The outcome of the write is asked for separately, so this must directly follow WriteAt to
  // concern this write.
  if (file.TakeError() == 0) return true;
  std::string text = "Error writing to EXE file";
  if (!file.problem().empty()) text += "\r\r" + file.problem();
  tui::messageBox(text, tui::mfError | tui::mfOKButton);
  // The user has been told by now, which is why handleEvent can ignore the result.
  return false;
}

void SetupApp::about() {
  std::unique_ptr<tui::View> dialog = shell::LoadResourceView(kPrintAboutDialogKey);
  if (validView(dialog.get())) executeDialog(dialog.get());
}

// The current directory, the planner's own directory, then the places the
// setup's data files are found in.
std::string SetupApp::helpFilePath() const {
  if (IsFile(shell::kHelpFileName)) return shell::kHelpFileName;
  const std::string& target = target_.file->name();
  const size_t slash = target.rfind('/');
  if (slash != std::string::npos) {
    // The slash is kept in the directory part, so a program directly in "/" gives "/" and not an
    // empty name, and JoinDirectory adds no second slash. "/opt/calvora" gives "/opt/". A target
    // name without a slash has no directory to try.
    const std::string beside = JoinDirectory(target.substr(0, slash + 1), shell::kHelpFileName);
    if (IsFile(beside)) return beside;
  }
  return shell::FindDataFile(shell::kHelpFileName);
}

}  // namespace calvora::setup
