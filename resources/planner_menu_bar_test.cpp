/*
 * Checks the planner's menu bar by walking its tree of items. Walk gathers commands, hot keys and
 * faults in one recursive pass, and the first two tests look up what they need in its maps. The
 * last test compares the title letters with the buttons and labels of the record windows made from
 * the kinds' resources.
 */
#include "resources/planner_menu_bar.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "kinds/kinds.h"
#include "platform/terminal/key_codes.h"
#include "shell/browser_window.h"
#include "shell/commands.h"
#include "shell/help_contexts.h"
#include "tui/alt_keys.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/label.h"

namespace calvora::resources {
namespace {

using namespace calvora::shell;

char Shortcut(const std::string& name) {
  size_t at = name.find('~');
  return at == std::string::npos || at + 1 >= name.size() ? 0 : static_cast<char>(std::toupper(name[at + 1]));
}

// The command map points into the menu being walked, so the bar must outlive the Walk.
struct Walk {
  std::map<uint16_t, const tui::MenuItem*> commands;
  std::map<uint16_t, std::string> hotKeys;  // key -> item name
  std::vector<std::string> faults;

  void menu(const tui::Menu& m, const std::string& where) {
    // Letters start afresh for each menu, while hot keys share one map over the whole tree: two
    // menus may both use C, but no two items may use F5.
    std::set<char> letters;
    for (const tui::MenuItem& it : m.items) {
      if (it.isSeparator()) continue;
      char c = Shortcut(it.name);
      if (c == 0)
        faults.push_back(where + it.name + ": no shortcut letter");
      else if (!letters.insert(c).second)
        faults.push_back(where + it.name + ": letter taken");
      if (it.helpCtx == 0) faults.push_back(where + it.name + ": no help context");
      // A submenu's title has its letter and context checked above; its command and key are not
      // recorded, only those of the items inside it.
      if (it.subMenu) {
        menu(*it.subMenu, where + it.name + " > ");
        continue;
      }
      commands[it.command] = &it;
      if (it.keyCode && !hotKeys.emplace(it.keyCode, it.name).second) {
        faults.push_back(where + it.name + ": hot key taken");
      }
      // A hot key and its text must be both present or both absent: Tile has neither and Zoom has
      // kbF5 with "F5", so both pass. Only presence is compared, not what the text says.
      if ((it.keyCode != 0) != !it.param.empty()) faults.push_back(where + it.name + ": key not shown");
    }
  }
};

TEST(PlannerMenuBar, BindsEveryCommandOnceWithLettersAndContexts) {
  auto bar = PlannerMenuBar();
  Walk w;
  w.menu(*bar->menu, "");
  EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
  for (uint16_t c :
       {cmToDoWindow,    cmExpenseWindow, cmWorkLogWindow,  cmAppointmentWindows, cmProjectWindow,
        cmNameWindow,    cmSelectDate,    cmDailyReport,    cmExpenseReport,      cmToDoReport,
        cmProjectReport, cmWorkReport,    cmTimeReport,     cmWeeklyReport,       cmOpenFile,
        cmAbout,         cmCalendar,      cmCalculator,     cmMouseOptions,       cmColors,
        cmDosShell,      cmSaveDesktop,   cmRestoreDesktop, tui::cmQuit,          tui::cmTile,
        tui::cmCascade,  tui::cmResize,   tui::cmZoom,      tui::cmNext,          tui::cmPrev,
        tui::cmClose}) {
    EXPECT_TRUE(w.commands.count(c)) << "command " << c << " has no menu item";
  }
}

TEST(PlannerMenuBar, KeysUsersExpect) {
  auto bar = PlannerMenuBar();
  Walk w;
  w.menu(*bar->menu, "");
  const std::map<uint16_t, uint16_t> keys = {
      {tui::cmQuit, kbAltX}, {tui::cmClose, kbAltF3},  {tui::cmZoom, kbF5},
      {tui::cmNext, kbF6},   {tui::cmPrev, kbShiftF6}, {tui::cmResize, kbCtrlF5},
      {tui::cmHelp, kbF1},   {cmToDoWindow, kbF2},     {cmAppointmentWindows, kbF3},
  };
  for (const auto& [command, key] : keys) {
    // Ends the test on a missing command, because the lookup below would insert a null pointer and
    // then follow it.
    ASSERT_TRUE(w.commands.count(command)) << command;
    EXPECT_EQ(w.commands[command]->keyCode, key) << command;
  }
  // Each title's letter opens it with Alt; none is taken by a hot key.
  for (const tui::MenuItem& title : bar->menu->items) {
    // A title marked X, for instance, would fail here, since Alt+X is already the hot key of Exit.
    EXPECT_EQ(w.hotKeys.count(tui::altCode(static_cast<uint8_t>(Shortcut(title.name)))), 0u) << title.name;
  }
}

// The record windows are not modal, so the menu bar sees Alt+letter first: a
// title letter that a window's button or label also uses would make that
// control unreachable from the keyboard.
TEST(PlannerMenuBar, TitleLettersLeaveTheRecordWindowsControlsFree) {
  auto bar = PlannerMenuBar();
  std::set<char> titles;
  for (const tui::MenuItem& title : bar->menu->items) titles.insert(Shortcut(title.name));
  std::vector<std::string> clashes;
  int windows = 0;
  for (const ResourceEntry& e : kinds::KindResources()) {
    std::unique_ptr<tui::View> v = e.make();
    auto* window = dynamic_cast<BrowserWindow*>(v.get());
    if (!window) continue;
    ++windows;
    for (tui::View* c : window->subviews()) {
      std::string text;
      if (auto* b = dynamic_cast<tui::Button*>(c)) text = b->title;
      if (auto* l = dynamic_cast<tui::Label*>(c)) text = l->text;
      const char letter = Shortcut(text);
      // A view that is neither button nor label leaves the text empty, which yields 0 and is
      // skipped.
      if (letter && titles.count(letter)) clashes.push_back(e.key + ": " + text);
    }
  }
  // Keeps the test from passing with no windows examined.
  EXPECT_EQ(windows, 7) << "the six kinds' windows and the day window";
  EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
}

}  // namespace
}  // namespace calvora::resources
