/*
 * Tells the user what happens when a table is locked, rebuilt or cannot be opened. During a lock
 * wait the installed hook shows a notice on the running application and watches for Esc. When a
 * table stays closed, a box gives the reason, and the program then ends through the caller's
 * endProgram or, without one, through the exit chain with a line on stderr. The box and the line
 * share the same reason text.
 */
#include "shell/planner_table_ui.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "platform/terminal/key_codes.h"
#include "records/store_error_text.h"
#include "shell/notice_line.h"
#include "shell/planner_app.h"
#include "tui/message_box.h"

namespace calvora::shell {

namespace {

// The notice stays until the wait ends.
constexpr int kWaitNoticeMs = 24 * 60 * 60 * 1000;

std::string ReasonText(StoreStatus reason) {
  if (reason.code() == kErrOtherDos) return "It is in use by another program.";
  return StoreErrorText(reason.code());
}

// The table of a data or index file path: its stem ("TODO" of "./TODO.DAT").
std::string TableOfPath(std::string_view path) {
  return std::filesystem::path(std::string(path)).stem().string();
}

// Reads with no waiting time until Esc is found or the input runs out. Other keys and mouse input
// read on the way are dropped.
bool EscPending(tui::Screen& screen) {
  InputEvent in;
  while (screen.poll(in, 0)) {
    if (in.kind == InputKind::Key && in.key_code == kbEsc) return true;
  }
  return false;
}

// The hook stays while any PlannerTableUi lives (a pop-up's may live inside
// the foreground's).
int& LiveTableUis() {
  static int live = 0;
  return live;
}

}  // namespace

PlannerTableUi::PlannerTableUi() {
  // Only the step from 0 to 1 installs the hook and only the step back to 0 removes it, so an
  // inner object can go without taking the hook from the outer one.
  if (LiveTableUis()++ == 0) SetLockWaitHook(&PlannerTableUi::LockWait);
}

PlannerTableUi::~PlannerTableUi() {
  if (--LiveTableUis() == 0) SetLockWaitHook(nullptr);
}

void PlannerTableUi::RebuildWarning(std::string_view text) {
  tui::messageBox(std::string(text), tui::mfWarning | tui::mfOKCancel);
}

std::string PlannerTableUi::NotOpenText(std::string_view text, StoreStatus reason) {
  std::string out(text);
  if (reason.ok()) return out;
  return out + "\r" + ReasonText(reason);
}

std::string PlannerTableUi::NotOpenLine(std::string_view table, StoreStatus reason) {
  std::string line = "calvora: ";
  if (!table.empty()) line += std::string(table) + ": ";
  line += "the table cannot be opened";
  if (!reason.ok()) {
    std::string why = ReasonText(reason);
    if (!why.empty() && why.back() == '.') why.pop_back();
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    line += ": " + why;
  }
  return line;
}

std::string PlannerTableUi::WaitingText(std::string_view table) {
  return "waiting for " + std::string(table) + " (in use by another program)  Esc gives up";
}

std::string PlannerTableUi::DroppedText(std::string_view table, uint32_t count, std::string_view message_file) {
  return "The rebuild of " + std::string(table) + " dropped " + std::to_string(count) +
         (count == 1 ? " record" : " records") + " with a duplicate key.\rThey are written in " +
         std::string(message_file) + ".";
}

void PlannerTableUi::RecordsDropped(std::string_view table, uint32_t count, std::string_view message_file) {
  tui::messageBox(DroppedText(table, count, message_file), tui::mfInformation | tui::mfOKButton);
}

void PlannerTableUi::TableNotOpen(std::string_view text, StoreStatus reason) { End({}, text, reason); }

void PlannerTableUi::TableNotOpenIn(std::string_view table, std::string_view text, StoreStatus reason) {
  End(table, text, reason);
}

void PlannerTableUi::End(std::string_view table, std::string_view text, StoreStatus reason) {
  std::string box(text);
  if (!table.empty()) box += "\r" + std::string(table);
  tui::messageBox(NotOpenText(box, reason), tui::mfError | tui::mfOKCancel);
  const std::string line = NotOpenLine(table, reason);
  // With endProgram set, End comes back to its caller, as the hook may return.
  if (endProgram) {
    endProgram(kTableNotOpenExit, line);
    return;
  }
  // Must run before the print, so that the line appears on the restored terminal.
  RunExitChain();  // the tables closed, the terminal given back
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::exit(kTableNotOpenExit);
}

// Returning true lets the wait go on and false gives it up. Without an application or screen there
// is nowhere to show a notice or read Esc, so the answer is true.
bool PlannerTableUi::LockWait(std::string_view path, bool done) {
  auto* app = dynamic_cast<PlannerApp*>(tui::Application::instance());
  if (app == nullptr || app->screen() == nullptr) return true;
  if (done) {
    app->dropNotice();
    app->flush();
    return true;
  }
  const std::string text = WaitingText(TableOfPath(path));
  // A notice that already shows this text is left as it is, so repeated calls in one wait do not
  // replace it.
  if (app->notice == nullptr || app->notice->text != text) {
    app->showNotice(text, kWaitNoticeMs);
    app->flush();
  }
  return !EscPending(*app->screen());
}

}  // namespace calvora::shell
