// The offer of a personal copy (personal_copy.h), made before the setup's
// own screen: a bare application on the terminal asks in a box, makes the
// copy when the answer is Yes and says in a second box (and afterwards in a
// line on standard output) what came of it.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/terminal/terminal.h"
#include "tui/application.h"

namespace calvora::setup {

// The application of the question: a desktop without menu bar and status
// line, for the boxes only.
class CopyOfferApp : public tui::Application {
 public:
  CopyOfferApp(tui::Screen* screen, uint16_t screenMode);
  const char* kind() const override { return "CopyOfferApp"; }
  void initMenuBar() override {}
  void initStatusLine() override {}
  // True for Yes; No and Esc say no.
  bool ask(const std::string& question);
  void tell(const std::string& text, bool failed);
};

// When `found` should not be set up in place, offers the personal copy on a
// terminal opened with `options`. OUT: path, the program to set up (the
// copy after a Yes, else `found`). Returns 0, or 1 after a line on `err`
// when no terminal could be opened.
int OfferPersonalCopy(const TerminalOptions& options, const std::string& found,
                      const std::string& pathVariable, std::ostream& out, std::ostream& err,
                      std::string* path);

}  // namespace calvora::setup
