/*
 * Builds the planner's dialogs, its calculator window and the colour groups that the colour dialog
 * offers. Each builder returns an object owned by the caller, centred and tied to a help context,
 * and runs nothing itself. Dialogs written here start from Centred and take their buttons from
 * OkCancel or add a single OK; the file and colour dialogs come ready-made from the framework and
 * are adjusted afterwards. CALVORA_VERSION must be a string literal, because it is joined to the
 * text around it.
 */
#include "resources/app_dialogs.h"

#include <string>

#include "shell/help_contexts.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/static_text.h"

#ifndef CALVORA_VERSION
#error "CALVORA_VERSION is set by the build"
#endif

namespace calvora::resources {

namespace {

using tui::Point;
using tui::Rect;

// Character 3 centres a line of a static text; 13 breaks it.
#define C "\x03"
// Both stay separate literals next to the text. Inside one literal, "\x03Calvora" would read the
// letters C and a as further hex digits of the escape.
#define BR "\r"

// The rectangle gives only the size; ofCentered leaves the position to the view that the dialog is
// inserted into.
std::unique_ptr<tui::Dialog> Centred(int width, int height, const std::string& title, uint16_t ctx) {
  auto d = std::make_unique<tui::Dialog>(Rect(0, 0, width, height), title);
  d->options |= tui::ofCentered;
  d->helpCtx = ctx;
  return d;
}

// OK (default) and Cancel, centred on the row above the bottom frame.
void OkCancel(tui::Dialog& d) {
  // Buttons are two rows high: in a dialog of height 16 they fill rows 13 and 14, and the frame is
  // row 15.
  int y = d.size.y - 3;
  // 24 is the width of the pair: 10 for OK, a gap of 2, and 12 for Cancel. In a dialog 52 wide, OK
  // spans 14 to 24 and Cancel 26 to 38.
  int x = (d.size.x - 24) / 2;
  d.add<tui::Button>(Rect(x, y, x + 10, y + 2), "~O~K", tui::cmOK, tui::bfDefault);
  d.add<tui::Button>(Rect(x + 12, y, x + 24, y + 2), "~C~ancel", tui::cmCancel, tui::bfNormal);
}

// The framework's dialogs call their cancel button "Cancel"; ours mark the
// letter, so Alt+C works the same everywhere.
void MarkCancel(tui::Group& g) {
  for (tui::View* v : g.subviews()) {
    // Subviews that are not buttons give null here and are skipped. The exact title match leaves a
    // button alone once its letter is marked.
    auto* b = dynamic_cast<tui::Button*>(v);
    if (b && b->command == tui::cmCancel && b->title == "Cancel") b->title = "~C~ancel";
  }
}

// Numbers the names consecutively from first: three names from 37 get 37, 38 and 39. The order of
// the names must therefore follow the palette, and a name inserted in the middle shifts all those
// after it.
std::vector<tui::ColorItem> Run(std::initializer_list<const char*> names, int first) {
  std::vector<tui::ColorItem> items;
  for (const char* n : names) items.push_back({n, static_cast<uint8_t>(first++)});
  return items;
}

// Takes the first list by value, so it can be extended and returned without touching the caller's.
// It serves groups whose indexes are not consecutive.
std::vector<tui::ColorItem> Join(std::vector<tui::ColorItem> a, const std::vector<tui::ColorItem>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Covers seven indexes, while the window groups start eight apart at 7, 15 and 23. The eighth of
// each block (14, 22 and 30) is not offered for editing.
std::vector<tui::ColorItem> WindowItems(int first) {
  return Run({"Frame inactive", "Frame active", "Close/zoom icons", "Scroll bar", "Scroll bar arrows", "Text",
              "Selected text"},
             first);
}

}  // namespace

std::unique_ptr<tui::Dialog> AboutDialog() {
  auto d = Centred(46, 14, "About", shell::hcAboutDialog);
  d->add<tui::StaticText>(Rect(2, 2, 44, 10),
                          C "Calvora" BR C "Version " CALVORA_VERSION BR BR C
                            "Appointments, things to do, a work log," BR C
                            "expenses, projects and names, with" BR C
                            "reports for the printer or a file." BR BR C "F1 gives help wherever you are.");
  // The same row that OkCancel would use (14 - 3), with a single button 10 wide centred in 46
  // columns.
  d->add<tui::Button>(Rect(18, 11, 28, 13), "~O~K", tui::cmOK, tui::bfDefault);
  return d;
}

std::unique_ptr<tui::Dialog> GoResDialog() {
  auto d = Centred(52, 16, "Go Resident", shell::hcGoResDialog);
  // These paragraphs have no centring character, so they are set flush left; only the closing
  // question is centred. The text area ends at row 12, one row above the buttons.
  d->add<tui::StaticText>(Rect(3, 2, 49, 12),
                          "Calvora will stay in memory, out of sight, while you work "
                          "with other programs." BR BR
                          "Press the hot key, Alt+Tab as delivered, to bring it back "
                          "(the setup program can choose another key); Alt+X puts it "
                          "away again. To take it out of memory, start Calvora with "
                          "the switch /U." BR BR C "Go resident now?");
  OkCancel(*d);
  return d;
}

std::unique_ptr<tui::Dialog> UnloadDialog() {
  auto d = Centred(46, 10, "Unload", shell::hcUnloadDialog);
  d->add<tui::StaticText>(Rect(3, 2, 43, 6), C "Take the resident Calvora out of memory?" BR BR C
                                               "Your records are already on disk;" BR C "nothing is lost.");
  OkCancel(*d);
  return d;
}

std::unique_ptr<tui::FileDialog> FileOpenDialog() {
  auto d = std::make_unique<tui::FileDialog>(Point(0, 0), "*", "Open a File");
  d->options |= tui::ofCentered;
  d->helpCtx = shell::hcFileOpenDialog;
  // The list is read again wherever the dialog is used; the directory the
  // builder ran in is not part of the resource.
  d->fileList->newList(std::make_unique<tui::FileCollection>());
  // The dialog and its info pane each hold a directory string, so both are cleared.
  d->directory.clear();
  d->infoPane->directory.clear();
  MarkCancel(*d);
  return d;
}

std::unique_ptr<tui::Calculator> CalculatorWindow() {
  auto d = std::make_unique<tui::Calculator>(Point(0, 0));
  d->options |= tui::ofCentered;
  d->helpCtx = shell::hcCalculator;
  return d;
}

std::unique_ptr<tui::ColorDialog> ColorSelectDialog() {
  // The groups carry indexes into a palette of kAppPaletteSize entries, so a change to that
  // palette's layout must be matched in PlannerColorGroups.
  auto d = std::make_unique<tui::ColorDialog>(Point(0, 0), tui::kAppPaletteSize, PlannerColorGroups());
  d->options |= tui::ofCentered;
  d->helpCtx = shell::hcColorDialog;
  MarkCancel(*d);
  return d;
}

// A group's second argument is its first index, so each start must agree with the palette layout.
// "Check & radio" is joined from two runs because its disabled colour sits at 61, apart from 46 to
// 48. The last item, "Selected link", has index 70, which is palette entry 71.
std::vector<tui::ColorGroup> PlannerColorGroups() {
  // Indexes are 0-based: palette entry n is index n - 1.
  return {
      {"Desktop", Run({"Background"}, 0)},
      {"Menus", Run({"Normal", "Disabled", "Shortcut letter", "Highlighted", "Highlight disabled",
                     "Highlight shortcut"},
                    1)},
      {"File viewer", WindowItems(7)},
      {"Calendar", WindowItems(15)},
      {"Gray windows", WindowItems(23)},
      {"Dialog frames", Run({"Frame inactive", "Frame active", "Close/zoom icons", "Scroll bar",
                             "Scroll bar arrows", "Static text"},
                            31)},
      {"Labels", Run({"Normal", "Highlighted", "Shortcut letter"}, 37)},
      {"Buttons", Run({"Normal", "Default", "Selected", "Disabled", "Shortcut letter", "Shadow"}, 40)},
      {"Check & radio", Join(Run({"Normal", "Selected", "Shortcut letter"}, 46), Run({"Disabled"}, 61))},
      {"Input lines", Run({"Normal", "Selected", "Arrows", "History button", "History sides", "History bar",
                           "History arrows"},
                          49)},
      {"Lists", Run({"Normal", "Focused", "Selected", "Divider", "File information"}, 56)},
      {"Help window", Run({"Frame inactive", "Frame active", "Close/zoom icons", "Scroll bar",
                           "Scroll bar arrows", "Text", "Link", "Selected link"},
                          63)},
  };
}

#undef C
#undef BR

}  // namespace calvora::resources
