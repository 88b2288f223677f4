#include "resources/planner_status_line.h"

#include <gtest/gtest.h>

#include "platform/terminal/key_codes.h"
#include "shell/help_contexts.h"
#include "shell/status_hints.h"
#include "tui/application.h"
#include "tui/commands.h"
#include "tui/headless_screen.h"
#include "tui/menu_bar.h"

namespace calvora::resources {
namespace {

class PlannerStatusLineTest : public ::testing::Test {
 public:
  void SetUp() override {
    app.attach(&screen);
    app.remove(app.statusLine);
    auto line = PlannerStatusLine();
    shell::InstallStatusHints(*line);
    app.statusLine = static_cast<tui::StatusLine*>(app.insert(std::move(line)));
    app.flush();
  }
  // The bottom line as shown for a help context.
  std::string Shown(uint16_t ctx) {
    app.statusLine->shownCtx = ctx;
    app.statusLine->drawView();
    app.flush();
    return screen.row(24);
  }
  tui::HeadlessScreen screen{80, 25};
  tui::Application app;
};

// Where the planner's free-memory gadget starts on the bottom line (it
// takes the nine columns before the last).
constexpr size_t kGadgetColumn = 70;

// On 80 columns every context shows its keys, F1 among them, and its
// whole hint, clear of the free-memory gadget.
TEST_F(PlannerStatusLineTest, EveryContextShowsHelpKeyAndWholeHint) {
  for (uint16_t context : shell::kPlannerHelpContexts) {
    SCOPED_TRACE(context);
    std::string row = Shown(context);
    const tui::StatusDef* def = app.statusLine->items();
    ASSERT_NE(def, nullptr);
    bool help = false;
    for (const tui::StatusItem& it : def->items) help |= it.keyCode == kbF1 && it.command == tui::cmHelp;
    if (context != shell::hcHelpWindow) {
      EXPECT_TRUE(help) << row;
    }
    std::string hint = shell::StatusHint(context);
    if (hint.empty()) continue;
    const size_t at = row.find("\xB3 " + hint);
    EXPECT_NE(at, std::string::npos) << row;
    // The free-memory gadget covers the columns from kGadgetColumn on.
    if (at != std::string::npos) {
      EXPECT_LE(at + 2 + hint.size(), kGadgetColumn) << row;
    }
  }
}

TEST_F(PlannerStatusLineTest, KeysFollowTheContext) {
  struct Case {
    uint16_t ctx;
    const char* starts;
  };
  for (const Case& k : {Case{shell::hcDesktop, " F1 Help  F10 Menu  Alt+X Exit"},
                        Case{shell::hcToDoWindow, " F1 Help  Ins Add  Enter Edit  Del Delete  \xB3"},
                        Case{shell::hcNameWindow, " F1 Help  Ins Add  Alt+E Edit  Del Delete  \xB3"},
                        Case{shell::hcApptEditor, " F1 Help  Esc Cancel  \xB3"},
                        Case{shell::hcDatePicker, " F1 Help  Esc Close  \xB3 Arrows move"},
                        Case{shell::hcHelpWindow, " \xB3 Tab next link"}}) {
    EXPECT_EQ(Shown(k.ctx).rfind(k.starts, 0), 0u) << k.ctx << ": " << Shown(k.ctx);
  }
}

TEST_F(PlannerStatusLineTest, AHighlightedMenuItemSaysWhatItDoes) {
  tui::MenuView::tracking = app.menuBar;
  std::string row = Shown(shell::hcToDoWindow);
  tui::MenuView::tracking = nullptr;
  EXPECT_NE(row.find("\xB3 " + shell::MenuHint(shell::hcToDoWindow)), std::string::npos) << row;
  EXPECT_NE(Shown(shell::hcToDoWindow).find("\xB3 " + shell::StatusHint(shell::hcToDoWindow)),
            std::string::npos);
}

TEST(StatusHints, MenuItemsSayWhatTheyDo) {
  EXPECT_EQ(shell::StatusHint(0), shell::StatusHint(shell::hcDesktop));
  EXPECT_NE(shell::MenuHint(shell::hcToDoWindow), shell::StatusHint(shell::hcToDoWindow));
  // Without a text of its own a menu item shows the window's hint.
  EXPECT_EQ(shell::MenuHint(shell::hcDatePicker), shell::StatusHint(shell::hcDatePicker));
  EXPECT_EQ(shell::MenuHint(9999), "");
}

}  // namespace
}  // namespace calvora::resources
