/*
 * Builds the application's dialogs and runs them with scripted keys, then checks the ending
 * command, the placement and the drawn text. AppDialogsTest::Run copies the screen into shown, so
 * text checks refer to the latest run. KeyboardFaults inspects a dialog's controls without running
 * it, and the palette groups are compared with a full set of indexes.
 */
#include "resources/app_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/label.h"
#include "tui/palette.h"
#include "tui/tui_test_fixture.h"

namespace calvora::resources {
namespace {

char Shortcut(const std::string& text) {
  // "~O~pen" gives 'O' and "C~a~lendar" gives 'A'; no tilde, or one at the very end, gives 0.
  size_t at = text.find('~');
  return at == std::string::npos || at + 1 >= text.size() ? 0 : static_cast<char>(std::toupper(text[at + 1]));
}

// Faults of a dialog's keyboard use: a selectable control without a
// highlighted letter of its own (a button's title or a label linked to it),
// or a letter used twice.
std::vector<std::string> KeyboardFaults(const tui::Group& d) {
  std::map<const tui::View*, char> letter;
  std::set<char> used;
  std::vector<std::string> faults;
  auto take = [&](const tui::View* v, const std::string& text) {
    char c = Shortcut(text);
    if (c == 0) return;
    // Recorded even when the letter turns out to be taken, so such a control is reported once and
    // not again as having no letter.
    letter[v] = c;
    if (!used.insert(c).second) faults.push_back(text + ": letter taken");
  };
  // All letters are gathered before the controls are checked, because a label speaks for the
  // control it links to and may stand before or after it.
  for (const tui::View* v : d.subviews()) {
    if (auto* b = dynamic_cast<const tui::Button*>(v)) take(b, b->title);
    if (auto* l = dynamic_cast<const tui::Label*>(v)) take(l->link, l->text);
  }
  for (const tui::View* v : d.subviews()) {
    if ((v->options & tui::ofSelectable) && !letter.count(v))
      faults.push_back(std::string(v->kind()) + ": no letter");
  }
  return faults;
}

class AppDialogsTest : public tui::TuiTest {
 public:
  // Runs d modally with the keys; returns the ending command. The screen
  // during the run is printed when CALVORA_PRINT_DIALOGS is set.
  uint16_t Run(tui::Dialog& d, std::initializer_list<uint16_t> keys) {
    // Queued ahead of the keys so that it runs while the dialog is still open.
    screen.pushCall([&] {
      app->flush();
      shown.clear();
      for (int y = 0; y < 25; ++y) shown += screen.row(y) + "\n";
      if (std::getenv("CALVORA_PRINT_DIALOGS")) std::cout << shown;
    });
    for (uint16_t k : keys) screen.pushKey(k);
    return app->executeDialog(&d);
  }
  std::string shown;
};

TEST_F(AppDialogsTest, ModalDialogsFitAndWorkFromTheKeyboard) {
  std::vector<std::unique_ptr<tui::Dialog>> dialogs;
  dialogs.push_back(AboutDialog());
  dialogs.push_back(GoResDialog());
  dialogs.push_back(UnloadDialog());
  dialogs.push_back(FileOpenDialog());
  dialogs.push_back(ColorSelectDialog());
  for (auto& d : dialogs) {
    SCOPED_TRACE(d->title);
    EXPECT_NE(d->helpCtx, 0);
    EXPECT_TRUE(KeyboardFaults(*d).empty()) << ::testing::PrintToString(KeyboardFaults(*d));
    EXPECT_EQ(Run(*d, {kbEsc}), tui::cmCancel);
    // Centred on the desktop, wholly inside it.
    tui::Rect r = d->getBounds();
    tui::Rect desk = app->desktop->getExtent();
    EXPECT_TRUE(r.a.x >= 0 && r.a.y >= 0 && r.b.x <= desk.b.x && r.b.y <= desk.b.y);
    // The side margins may differ by one, since an odd remainder cannot be halved: 35 columns on
    // an 80-column desktop leave 45, split 22 and 23.
    EXPECT_LE(std::abs((desk.b.x - r.b.x) - r.a.x), 1);
    EXPECT_NE(shown.find(d->title), std::string::npos) << shown;
  }
}

TEST_F(AppDialogsTest, ResidentDialogsEndWithOkOrCancel) {
  for (auto make : {GoResDialog, UnloadDialog}) {
    auto d = make();
    EXPECT_EQ(Run(*d, {kbEnter}), tui::cmOK);
    d = make();
    EXPECT_EQ(Run(*d, {kbAltC}), tui::cmCancel);
    d = make();
    EXPECT_EQ(Run(*d, {kbAltO}), tui::cmOK);
  }
  auto go = GoResDialog();
  Run(*go, {kbEsc});
  EXPECT_NE(shown.find("Alt+Tab"), std::string::npos) << shown;
}

TEST(PlannerColorGroups, NameEveryEntryInUseOnce) {
  std::set<int> seen;
  for (const tui::ColorGroup& g : PlannerColorGroups()) {
    EXPECT_LE(g.name.size(), 14u) << g.name;  // the group list's width
    for (const tui::ColorItem& it : g.items) {
      EXPECT_LE(it.name.size(), 19u) << it.name;
      EXPECT_TRUE(seen.insert(it.index).second) << g.name << " " << it.name;
    }
  }
  std::set<int> expected;
  for (int i = 0; i < tui::kAppPaletteSize; ++i) {
    // Indexes here start at 0 while the header counts entries from 1, so the reserved entries 15,
    // 23, 31 and 63 are 14, 22, 30 and 62.
    if (i != 14 && i != 22 && i != 30 && i != 62) expected.insert(i);  // reserved
  }
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace calvora::resources
