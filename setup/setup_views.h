// The views of the printer setup: those kept in CALVORA.REZ under keys of
// their own (setup_commands.h), listed by SetupResources() for the resource
// builder, and "Select Printer", built in code over the keys of CALVSET.REZ.
//
// "PrinterDefDialog": the printer name, paper width and length and the three
// column counts on the left, the eleven control codes on the right, in the
// order of its data record (printer_def_record.h). "OtherParmsDialog": two
// time lines (day start and end), the hot key and the swap directory, in the
// order of other_parms_record.h.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "shell/resource_entry.h"
#include "tui/dialog.h"
#include "tui/list_box.h"
#include "tui/list_source.h"
#include "tui/menu_bar.h"
#include "tui/status_line.h"

namespace calvora::setup {

std::unique_ptr<tui::Dialog> PrinterDefDialog();
std::unique_ptr<tui::Dialog> OtherParmsDialog();
std::unique_ptr<tui::Dialog> PrintAboutDialog();
std::unique_ptr<tui::MenuBar> PrintMenuBar();
std::unique_ptr<tui::StatusLine> PrintStatusLine();

// The status line's hint for a help context of the setup ("" for none): what
// a highlighted menu item does, or how to work the dialog that is open.
std::string SetupHint(uint16_t ctx);

// "PrintMenuBar", "PrintStatusLine", "PrinterDefDialog", "OtherParmsDialog",
// "PrintAboutDialog".
shell::ResourceEntries SetupResources();

// "Select Printer": 52 x 15, centred, help context 224; a one-column list
// box of `names` (columns 1 to 36, lines 1 to 13 inside the frame) with its
// scroll bar just right of it, " ~O~k " (default) and " ~C~ancel ". The
// dialog keeps `names`.
class SelectPrinterDialog : public tui::Dialog {
 public:
  explicit SelectPrinterDialog(std::vector<std::string> names);
  const char* kind() const override { return "SelectPrinterDialog"; }
  // The focused entry, or -1 when the list is empty.
  int chosen() const;
  tui::ListBox* list = nullptr;

 private:
  tui::StringList names_;
};

}  // namespace calvora::setup
