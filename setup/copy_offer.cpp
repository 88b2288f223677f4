/*
 * Decides whether to offer a personal copy of the program found, asks on a terminal opened just
 * for that, and reports the result. The path to set up starts as the found program and changes
 * only after a Yes that did not fail. The screen and the application live in an inner block, so
 * both are gone before the terminal is closed and the last line is printed.
 */
#include "setup/copy_offer.h"

#include <sys/stat.h>

#include <algorithm>

#include "setup/personal_copy.h"
#include "setup/program_file.h"
#include "tui/commands.h"
#include "tui/desktop.h"
#include "tui/message_box.h"
#include "tui/terminal_screen.h"

namespace calvora::setup {

namespace {

// A box wide enough for a path, centred on the desktop.
tui::Rect BoxFor(const tui::Application& app, const std::string& text) {
  const tui::Rect area = app.desktop ? app.desktop->getExtent() : tui::Rect(0, 0, 80, 23);
  const int w = std::min(66, area.width());
  // Estimates the wrapped lines with six columns kept for the frame and margins. On an 80 by 23
  // desktop, 150 characters with one line break give w = 66, lines = 2 + 150/60 + 1 = 5, h = 11
  // and the box (7, 6, 73, 17).
  const int lines = 2 + static_cast<int>(text.size()) / (w - 6) +
                    static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const int h = std::min(std::max(9, lines + 6), area.height());
  const int x = (area.width() - w) / 2, y = (area.height() - h) / 2;
  return tui::Rect(x, y, x + w, y + h);
}

bool Exists(const std::string& path) {
  // stat follows links, so a link to a regular file counts; a directory or a failed call does not.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CopyOfferApp::CopyOfferApp(tui::Screen* screen, uint16_t screenMode) {
  // Called here, virtual calls reach this class's empty menu bar and status line overrides; from
  // the base constructor they would not.
  initViews();
  attach(screen);
  setScreenMode(screenMode);
  drawView();
}

bool CopyOfferApp::ask(const std::string& question) {
  return tui::messageBoxRect(BoxFor(*this, question), question,
                             tui::mfConfirmation | tui::mfYesButton | tui::mfNoButton) == tui::cmYes;
}

void CopyOfferApp::tell(const std::string& text, bool failed) {
  tui::messageBoxRect(BoxFor(*this, text), text, (failed ? tui::mfError : tui::mfInformation) | tui::mfOKButton);
}

int OfferPersonalCopy(const TerminalOptions& options, const std::string& found,
                      const std::string& pathVariable, std::ostream& out, std::ostream& err,
                      std::string* path) {
  *path = found;
  const CopyReason reason = CopyReasonOf(found);
  const std::string dir = PersonalBinDirectory();
  // Returns before a terminal is opened when there is nothing to ask or no directory to copy to.
  if (reason.kind == CopyReason::None || dir.empty()) return 0;
  const std::string copy = JoinDirectory(dir, kPlannerProgramName);
  const bool exists = Exists(copy);
  Terminal terminal;
  std::string why;
  if (!terminal.open(options, &why)) {
    err << "calvset: " << why << "\n";
    return 1;
  }
  std::string said;
  bool failed = false;
  {
    tui::TerminalScreen screen(terminal);
    const ScreenMode m = terminal.mode();
    CopyOfferApp app(&screen, m == ScreenMode::Monochrome  ? tui::smMono
                              : m == ScreenMode::BlackWhite ? tui::smBW80
                                                            : tui::smCO80);
    if (app.ask(CopyQuestion(found, reason, copy, exists))) {
      // An existing copy is used as it stands, not overwritten; an empty string means success in
      // both cases.
      why = exists ? "" : MakePersonalCopy(found, dir);
      failed = !why.empty();
      said = failed ? "No personal copy was made: " + why + "."
                    : (exists ? "Setting up " : "Made ") + copy + ". " + PathVerdict(copy, dir, pathVariable);
      if (!failed) *path = copy;
      app.tell(said, failed);
    }
    app.detach();
  }
  terminal.close();
  // Printed only after the terminal is closed, and not at all after a No. A failed copy still
  // returns 0, with the found program in *path.
  if (!said.empty()) out << "calvset: " << said << "\n";
  return 0;
}

}  // namespace calvora::setup
