#include "resources/planner_status_line.h"

#include <vector>

#include "platform/terminal/key_codes.h"
#include "shell/commands.h"
#include "shell/help_contexts.h"
#include "tui/commands.h"

namespace calvora::resources {

namespace {

using tui::StatusDef;
using tui::StatusItem;
using Items = std::vector<StatusItem>;
using namespace calvora::shell;

const StatusItem kHelp{"~F1~ Help", kbF1, tui::cmHelp};
const StatusItem kMenu{"~F10~ Menu", kbF10, tui::cmMenu};

// Keys of the desktop's windows, bound without a text.
Items WindowKeys() {
  return {{"", kbAltF3, tui::cmClose},
          {"", kbF5, tui::cmZoom},
          {"", kbCtrlF5, tui::cmResize},
          {"", kbF6, tui::cmNext},
          {"", kbShiftF6, tui::cmPrev}};
}

Items Join(Items shown, const Items& hidden) {
  shown.insert(shown.end(), hidden.begin(), hidden.end());
  return shown;
}

StatusDef Def(uint16_t min, uint16_t max, Items items) { return StatusDef{min, max, std::move(items)}; }

// Esc is shown but not bound: each modal view reads the key itself (a
// history list or the help window is not a dialog and ignores cmCancel); a
// click on the text cancels.
Items DialogKeys() { return {kHelp, {"~Esc~ Cancel", 0, tui::cmCancel}, {"", kbCtrlF5, tui::cmResize}}; }

Items RecordKeys(StatusItem edit) {
  return Join({kHelp,
               {"~Ins~ Add", kbIns, cmBrowseAdd},
               std::move(edit),
               {"~Del~ Delete", kbDel, cmBrowseDelete},
               {"", kbF10, tui::cmMenu}},
              WindowKeys());
}

}  // namespace

std::unique_ptr<tui::StatusLine> PlannerStatusLine() {
  const Items dialog = DialogKeys();
  // Ins and Del are bound. Enter is not: while a menu item that opens a
  // record window is highlighted this set is the one in force, and Enter
  // must still choose the item (Del there only asks: every record window
  // confirms a deletion). A record list edits on Enter itself; the
  // projects and names lists move on instead, so Alt+E (the Edit button's
  // key) is shown there.
  const Items records = RecordKeys({"~Enter~ Edit", 0, cmBrowseEdit});
  const Items searching = RecordKeys({"~Alt+E~ Edit", 0, cmBrowseEdit});
  const Items desktop = Join({kHelp, kMenu, {"~Alt+X~ Exit", kbAltX, tui::cmQuit}}, WindowKeys());
  std::vector<StatusDef> defs = {
      Def(hcFileOpenDialog, hcFileOpenDialog, dialog),
      Def(hcColorDialog, hcUnloadDialog, dialog),
      Def(hcMouseOptions, hcMouseOptions, dialog),
      Def(hcRecordsMenu, hcSelectDate, {kHelp}),
      Def(hcToDoWindow, hcTimeWindow, records),
      Def(hcProjectWindow, hcNameWindow, searching),
      Def(hcProjectPick, hcNameEditor, dialog),
      Def(hcDatePicker, hcDatePicker, {kHelp, {"~Esc~ Close", 0, tui::cmCancel}}),
      Def(hcDailyReport, hcMessageBox, dialog),
      Def(hcHelpWindow, hcHelpWindow, {}),
      Def(0, 0xFFFF, desktop),
  };
  return std::make_unique<tui::StatusLine>(tui::Rect(0, 24, 80, 25), std::move(defs));
}

}  // namespace calvora::resources
