/*
 * Builds the setup's dialogs, menu bar and status line, and the hints that go with them.
 * SetupResources pairs the stored views with their keys for the resource builder, while
 * SelectPrinterDialog is constructed directly around a list of names. Help contexts tie the parts
 * together: a menu item and the dialog it opens share one, and the status line and SetupHint both
 * choose their text by it. The order in which a dialog's input lines are added must match its data
 * record.
 */
#include "setup/setup_views.h"

#include "platform/terminal/key_codes.h"
#include "setup/setup_commands.h"
#include "setup/setup_help_contexts.h"
#include "shell/date_time_lines.h"
#include "shell/help_contexts.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/menu_view.h"
#include "tui/scroll_bar.h"
#include "tui/static_text.h"
#include "tui/view_flags.h"

#ifndef CALVORA_VERSION
#error "CALVORA_VERSION is set by the build"
#endif

namespace calvora::setup {

namespace {

using tui::Rect;

// Character 3 centres a line of a static text; 13 breaks it.
#define C "\x03"
// Macros, so that they join neighbouring literals into one string. Keeping the \x03 in a literal
// of its own matters: written straight before "Calvora", the escape would swallow the C and the a
// as hex digits.
#define BR "\r"

// The rectangle at 0,0 gives just the size; ofCentered leaves the position to the view that takes
// the dialog in.
std::unique_ptr<tui::Dialog> Centred(int width, int height, const std::string& title, uint16_t ctx) {
  auto d = std::make_unique<tui::Dialog>(Rect(0, 0, width, height), title);
  d->options |= tui::ofCentered;
  d->helpCtx = ctx;
  return d;
}

// An input line from column `x` to `right` on row y, its label from column
// `labelX` up to the line.
template <class Line = tui::InputLine>
void Field(tui::Dialog& d, int labelX, int x, int right, int y, int max, const std::string& label) {
  // The line is added before its label because the label needs a pointer to it. Swapping two Field
  // calls swaps the record values their lines show.
  auto* line = d.add<Line>(Rect(x, y, right, y + 1), max);
  d.add<tui::Label>(Rect(labelX, y, x, y + 1), label, line);
}

// OK (default) and Cancel side by side, the pair centred, on row y.
void OkCancel(tui::Dialog& d, int y) {
  // 26 is two buttons of 12 and a gap of 2. In the 78-column dialog x is 26, so OK covers columns
  // 26 to 37 and Cancel 40 to 51.
  const int x = (d.size.x - 26) / 2;
  d.add<tui::Button>(Rect(x, y, x + 12, y + 2), " ~O~K ", tui::cmOK, tui::bfDefault);
  d.add<tui::Button>(Rect(x + 14, y, x + 26, y + 2), " ~C~ancel ", tui::cmCancel, tui::bfNormal);
}

// The character between tildes is the label's shortcut. Those of the printer dialog all differ,
// counting the fields on the left and the O and C of the buttons, so a new label needs one that is
// still free.
struct CodeLabel {
  const char* text;
};

// In the record's order of the codes.
constexpr CodeLabel kCodeLabels[] = {
    {"~L~andscape"}, {"~P~ortrait"}, {"~6~ lines/inch"}, {"~8~ lines/inch"},
    {"~B~old on"},   {"Bold o~f~f"}, {"~U~nderline on"}, {"Unde~r~line off"},
    {"Pitch 1~0~"},  {"Pi~t~ch 12"}, {"Pitc~h~ 16.66"},
};

}  // namespace

std::unique_ptr<tui::Dialog> PrinterDefDialog() {
  auto d = Centred(78, 20, "Printer Definition", hcPrinterDefDialog);
  Field(*d, 2, 17, 50, 2, 80, "Printer ~n~ame");
  Field(*d, 2, 24, 33, 4, 6, "Paper ~w~idth (in)");
  Field(*d, 2, 24, 33, 5, 6, "Paper len~g~th (in)");
  Field(*d, 2, 24, 31, 7, 4, "Columns at ~1~0 cpi");
  Field(*d, 2, 24, 31, 8, 4, "Columns at 1~2~ cpi");
  Field(*d, 2, 24, 31, 9, 4, "Columns 16.66 cp~i~");
  // The eleven codes fill rows 4 to 14, which leaves rows 15 and 16 free above the buttons.
  int y = 4;
  for (const CodeLabel& l : kCodeLabels) Field(*d, 34, 50, 76, y++, 80, l.text);
  // The digits in the example are decimal: /027 is 27, hex 1B. The text stays left of column 32,
  // clear of the code labels that start at 34.
  d->add<tui::StaticText>(Rect(2, 11, 32, 16),
                          "In a code, a character from ! to z stands for itself, // for /, "
                          "and / with three digits for the character of that code: /027 is Esc.");
  OkCancel(*d, 17);
  return d;
}

std::unique_ptr<tui::Dialog> OtherParmsDialog() {
  auto d = Centred(60, 15, "Other Parameters", hcOtherParmsDialog);
  // These two lines are of the time kind, so a program that loads the stored dialog must have that
  // kind registered, as well as the framework's views.
  Field<shell::TimeInputLine>(*d, 3, 22, 34, 2, 10, "Day ~s~tarts at");
  Field<shell::TimeInputLine>(*d, 3, 22, 34, 4, 10, "Day ~e~nds at");
  Field(*d, 3, 22, 30, 6, 6, "~H~ot key (hex)");
  // The four hex digits are two bytes: 08 is the Alt bit of the shift state and 0F the scan code
  // of Tab.
  d->add<tui::StaticText>(Rect(32, 6, 58, 8), "Shift state, scan code:" BR "080F is Alt+Tab");
  Field(*d, 3, 22, 57, 9, 64, "S~w~ap directory");
  OkCancel(*d, 11);
  return d;
}

// The version is compiled into the text, so a stored copy of this dialog shows the version of the
// build that wrote the resource file.
std::unique_ptr<tui::Dialog> PrintAboutDialog() {
  auto d = Centred(46, 13, "About", hcPrintAboutDialog);
  d->add<tui::StaticText>(Rect(2, 2, 44, 9),
                          C "Calvora Printer Setup" BR C "Version " CALVORA_VERSION BR BR C
                            "Sets the printer codes, the day's" BR C
                            "first and last slot, the hot key and" BR C "the swap directory inside calvora.");
  d->add<tui::Button>(Rect(17, 10, 27, 12), " ~O~K ", tui::cmOK, tui::bfDefault);
  return d;
}

std::unique_ptr<tui::MenuBar> PrintMenuBar() {
  using tui::menuItem;
  // The key code is what works; the last string of an item is just the key's name as shown. A
  // changed key needs both, and the same change in PrintStatusLine, which binds these keys again.
  auto menu = std::make_shared<tui::Menu>();
  menu->items = {
      tui::subMenu("~F~ile",
                   {menuItem("~W~rite to calvora", cmWriteProgram, kbF2, hcWriteProgram, "F2"),
                    tui::menuSeparator(), menuItem("E~x~it", tui::cmQuit, kbAltX, hcSetupQuit, "Alt+X")},
                   hcSetupFileMenu),
      tui::subMenu("~P~rinter",
                   {menuItem("~D~efinition...", cmPrinterDefinition, kbF3, hcPrinterDefDialog, "F3"),
                    menuItem("~S~elect printer...", cmSelectPrinter, kbF4, hcSelectPrinter, "F4"),
                    menuItem("~O~ther parameters...", cmOtherParameters, kbF5, hcOtherParmsDialog, "F5")},
                   hcSetupPrinterMenu),
      tui::subMenu("~H~elp",
                   {menuItem("~H~elp", tui::cmHelp, kbF1, hcSetupHelp, "F1"), tui::menuSeparator(),
                    menuItem("~A~bout...", cmPrintAbout, 0, hcPrintAboutDialog)},
                   hcSetupHelpMenu),
  };
  return std::make_unique<tui::MenuBar>(Rect(0, 0, 80, 1), menu);
}

std::unique_ptr<tui::StatusLine> PrintStatusLine() {
  const tui::StatusItem help{"~F1~ Help", kbF1, tui::cmHelp};
  // Key code 0 binds no key to the Cancel item.
  const std::vector<tui::StatusItem> dialog = {help, {"~Esc~ Cancel", 0, tui::cmCancel}};
  // The first range that holds the current help context is used, so the entry from 0 to 0xFFFF
  // must stay last. The first entry spans numbers, not names: which dialogs it covers depends on
  // how the contexts are numbered. The help window gets an empty line.
  std::vector<tui::StatusDef> defs = {
      {hcPrinterDefDialog, hcPrintAboutDialog, dialog},
      {hcSelectPrinter, hcSelectPrinter, dialog},
      {shell::hcMessageBox, shell::hcMessageBox, dialog},
      {shell::hcHelpWindow, shell::hcHelpWindow, {}},
      {0,
       0xFFFF,
       {help,
        {"~F2~ Write", kbF2, cmWriteProgram},
        {"~F3~ Printer", kbF3, cmPrinterDefinition},
        {"~F4~ Select", kbF4, cmSelectPrinter},
        {"~F5~ Other", kbF5, cmOtherParameters},
        {"~F10~ Menu", kbF10, tui::cmMenu},
        {"~Alt+X~ Exit", kbAltX, tui::cmQuit}}},
  };
  return std::make_unique<tui::StatusLine>(Rect(0, 24, 80, 25), std::move(defs));
}

std::string SetupHint(uint16_t ctx) {
  // A context such as hcPrinterDefDialog is current both while its menu item is highlighted and
  // while the dialog is open. Menu tracking tells the two apart: the first gets what the item
  // does, the second how to fill the dialog in.
  const bool menu = tui::MenuView::tracking;
  switch (ctx) {
    case hcWriteProgram: return "Put the settings into calvora";
    case hcSetupQuit: return "Leave; what is not written is dropped";
    case hcPrinterDefDialog:
      return menu ? "The printer's codes, paper and columns" : "Codes: /027 is Esc, // is /";
    case hcSelectPrinter:
      return menu ? "Take a printer model from the list" : "Enter takes the highlighted model";
    case hcOtherParmsDialog: return "Day's slots, hot key, swap directory";
    case hcPrintAboutDialog: return menu ? "Version of the setup" : "";
    case hcSetupHelp: return "Help on what you are doing";
    default: return "";
  }
}

shell::ResourceEntries SetupResources() {
  // The makers return different view types; passing the released pointer to a unique_ptr of the
  // base gives them one signature. The lambda keeps its own copy of the function pointer, and no
  // view is built until it is called.
  auto entry = [](const char* key, auto make) {
    return shell::ResourceEntry{key, [make] { return std::unique_ptr<tui::View>(make().release()); }};
  };
  return {
      entry(kPrintMenuBarKey, PrintMenuBar),         entry(kPrintStatusLineKey, PrintStatusLine),
      entry(kPrinterDefDialogKey, PrinterDefDialog), entry(kOtherParmsDialogKey, OtherParmsDialog),
      entry(kPrintAboutDialogKey, PrintAboutDialog),
  };
}

SelectPrinterDialog::SelectPrinterDialog(std::vector<std::string> names)
    : tui::Dialog(Rect(0, 0, 52, 15), "Select Printer"), names_(std::move(names)) {
  options |= tui::ofCentered;
  helpCtx = hcSelectPrinter;
  // Columns and lines counted from the frame, both ends included: the list
  // 1..36 x 1..13, its bar in column 37, the buttons 40..50.
  auto* bar = add<tui::ScrollBar>(Rect(37, 1, 38, 14));
  list = add<tui::ListBox>(Rect(1, 1, 37, 14), 1, bar);
  // The box is given the address of names_, so it must be the dialog's own copy and not the
  // constructor's parameter, which is gone after the call.
  list->newList(&names_);
  add<tui::Button>(Rect(40, 3, 51, 5), " ~O~k ", tui::cmOK, tui::bfDefault);
  add<tui::Button>(Rect(40, 7, 51, 9), " ~C~ancel ", tui::cmCancel, tui::bfNormal);
  // Starts the user on the list, so the arrow keys move through the names at once.
  list->select();
}

int SelectPrinterDialog::chosen() const {
  // The focused number means nothing without entries; -1 keeps a caller from using it as an index.
  if (!list || names_.count() == 0) return -1;
  return list->focused;
}

}  // namespace calvora::setup
