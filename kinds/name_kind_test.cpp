/*
 * Checks the line of a name, the names window working on a real table, and the editor dialog as
 * the resource file gives it. Keys and calls are queued on the headless screen before the command
 * that opens a dialog, because the command returns only when that dialog has ended. Afterwards the
 * tests compare the lines shown with the records stored, and those that change the table also
 * audit its keys.
 */
#include "kinds/name_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "kinds/resource_kind_test_fixture.h"
#include "platform/file_faults.h"
#include "platform/terminal/key_codes.h"
#include "records/data_set.h"
#include "shell/commands.h"
#include "tui/button.h"
#include "tui/draw_buffer.h"
#include "tui/input_line.h"
#include "tui/label.h"

namespace calvora::kinds {
namespace {

// The tag leads the key the list is read by, so a record with another tag than the default lies
// outside the list.
NameRecord Name(const std::string& stamp, const std::string& name, const std::string& sort,
                const std::string& phone = "", const std::string& tag = "CMP") {
  NameRecord r = NameRecord::Blank(stamp);
  r.SetTag(tag);
  r.SetName(name);
  r.SetSortName(sort);
  r.SetFreeText(6, phone);
  return r;
}

struct LineCase {
  std::string name, phone;
  int width;
  std::string line;
};

class NameLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(NameLineTest, NamePaddedToWidthLess15ThenTheTelephone) {
  const LineCase& c = GetParam();
  EXPECT_EQ(NameLine(Name("CMP1", c.name, "", c.phone), c.width), c.line);
}

// In order: a short name padded to 45; a name of 50 that pushes the telephone right, where it
// loses two blanks; width 20, which leaves the name 5 columns; width 10, where the padding would
// be -5 and the 17 characters are cut to 10; and an empty record, 15 + 12 = 27 blanks, not filled
// up to 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameLineTest,
    ::testing::Values(LineCase{"Smith", "555-1234", 60, "Smith" + std::string(40, ' ') + "555-1234    "},
                      LineCase{std::string(50, 'n'), "555-1234", 60, std::string(50, 'n') + "555-1234  "},
                      LineCase{"Smith", "555-1234", 20, "Smith555-1234    "},
                      LineCase{"Smith", "5", 10, "Smith5    "}, LineCase{"", "", 30, std::string(27, ' ')}));

class NameTest : public testing::ResourceKindTest {
 protected:
  NameWindow* Window() { return OpenWindow<NameWindow>(shell::kNameWindowKey); }
  // At width 60 the name has columns 0 to 44, so the search for its last character goes back from
  // 44. For a blank name it finds npos, and npos + 1 is 0, which gives an empty string.
  static std::vector<std::string> Names(const NameWindow* w) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(w, 60)) out.push_back(l.substr(0, l.find_last_not_of(' ', 44) + 1));
    return out;
  }
};

// The key is tag and sort text together: an empty sort text comes before ADAMS, and "Hidden" comes
// last in spite of its AAA because ZZZ follows CMP.
TEST_F(NameTest, ListedBySortTextWithEmptyOnesFirst) {
  Store(TableId::Names, Name("CMP1", "Zoe", "ADAMS"));
  Store(TableId::Names, Name("CMP2", "Bob", "BAKER"));
  Store(TableId::Names, Name("CMP3", "Al", ""));
  Store(TableId::Names, Name("CMP4", "Hidden", "AAA", "", "ZZZ"));  // reading ends here
  NameWindow* w = Window();
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Al", "Zoe", "Bob"}));
}

// A new record that the editor gives back unchanged counts as cancelled, even when OK ended the
// dialog.
TEST_F(NameTest, AddThenOkWithoutTypingLeavesNoRecord) {
  Store(TableId::Names, Name("CMP1", "Zoe", "ADAMS"));
  NameWindow* w = Window();
  AnswerOk();
  Command(w, shell::cmBrowseAdd);
  EXPECT_EQ(Records<NameRecord>(TableId::Names).size(), 1u);
  EXPECT_EQ(Names(w), std::vector<std::string>{"Zoe"});
  ExpectSound(TableId::Names);
}

TEST_F(NameTest, AddStoresEveryFieldAndTheSortTextOrdersItOnReload) {
  Store(TableId::Names, Name("CMP1", "Zoe", "ADAMS"));
  NameWindow* w = Window();
  Answer([] {
    const char* texts[] = {"Carl", "Acme", "1 Road", "Town", "ST", "12345", "555-1", "555-2", ""};
    // Controls are counted in insertion order, which is the order of the editor's data: 0 is the
    // name, 8 the sort text.
    for (int i = 0; i < 9; ++i) Control<tui::InputLine>(i)->setText(texts[i]);
  });
  Command(w, shell::cmBrowseAdd);
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Carl", "Zoe"}));  // at the focused line
  auto rows = Records<NameRecord>(TableId::Names);
  ASSERT_EQ(rows.size(), 2u);
  // The records come in key-1 order and not by sort text, so Carl is looked for in both rows.
  const NameRecord& carl = rows[0].Name() == "Carl" ? rows[0] : rows[1];
  EXPECT_EQ(carl.Tag(), "CMP");
  EXPECT_EQ(carl.Stamp().substr(0, 3), "CMP");
  EXPECT_EQ(carl.Text1(), "Acme");
  EXPECT_EQ(carl.Text4(), "ST");
  EXPECT_EQ(carl.Text7(), "555-2");
  EXPECT_EQ(carl.SortName(), "");
  ExpectSound(TableId::Names);

  w->ShowList(0);
  // The first line is Carl. His new sort text puts him behind ADAMS, but the list keeps its order
  // until it is read again.
  Answer([] { Control<tui::InputLine>(8)->setText("ZED"); });
  Command(w, shell::cmBrowseEdit);
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Carl", "Zoe"}));  // until the next read
  w->Reload();
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Zoe", "Carl"}));
  ExpectSound(TableId::Names);
}

TEST_F(NameTest, DeleteRemovesRecordAndKeys) {
  Store(TableId::Names, Name("CMP1", "Zoe", "ADAMS"));
  Store(TableId::Names, Name("CMP2", "Bob", "BAKER"));
  NameWindow* w = Window();
  // Answers the question the window asks before it deletes, so it has to be queued before the
  // command.
  screen.pushKey(kbAltY);
  Command(w, shell::cmBrowseDelete);
  EXPECT_EQ(Names(w), std::vector<std::string>{"Bob"});
  auto rows = Records<NameRecord>(TableId::Names);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name(), "Bob");
  ExpectSound(TableId::Names);
}

// The editor ends with OK, but storing the record fails. The message must give the cause, and the
// list must go back to the stored name and not keep the one typed.
TEST_F(NameTest, AFailedChangeIsShownAndTheTableReadAgain) {
  Store(TableId::Names, Name("CMP1", "Zoe", "ADAMS"));
  NameWindow* w = Window();
  bool box = false;
  Answer([] {
    Control<tui::InputLine>(0)->setText("Changed");
    // Set while the editor is open, so the writes made before it pass and the next one, made after
    // OK, fails.
    FaultFailNth(FileOp::Write, FaultCallCount(FileOp::Write) + 1, ENOSPC);
  });
  bool full = false;
  screen.pushCall([&] {
    box = Shown("The change was not saved.");
    full = Shown("the disk is full");  // not only the step that failed
  });
  // Closes the error box; the call queued before it has to look at the screen while the box is
  // still up.
  screen.pushKey(kbEnter);
  Command(w, shell::cmBrowseEdit);
  FaultReset();
  EXPECT_TRUE(box);
  EXPECT_TRUE(full);
  EXPECT_EQ(Names(w), std::vector<std::string>{"Zoe"});  // what the table holds
  auto rows = Records<NameRecord>(TableId::Names);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name(), "Zoe");
  ExpectSound(TableId::Names);
}

// The window returns itself as the answer to its find broadcast. The record is stored behind the
// window's back, so only the reload broadcast can bring it into the list.
TEST_F(NameTest, WindowAnswersItsFindBroadcastAndReloads) {
  NameWindow* w = Window();
  EXPECT_EQ(tui::message(app->desktop, tui::evBroadcast, shell::cmFindNameWindow), w);
  Store(TableId::Names, Name("CMP1", "Zoe", "ADAMS"));
  tui::message(app->desktop, tui::evBroadcast, shell::cmReloadRecords);
  EXPECT_EQ(Names(w), std::vector<std::string>{"Zoe"});
}

// A resource file whose name editor holds other fields: an error box, no
// record, and the window goes on (the editor's data was once refused by a
// program error that ended the planner).
TEST_F(NameTest, AnEditorOfOtherFieldsInTheResourceFileIsRefused) {
  Store(TableId::Names, Name("CMP1", "Zoe", "ADAMS"));
  std::unique_ptr<tui::ResourceFile> other = BuildResources(shell::kNameEditDialogKey);
  shell::SetPlannerResources(other.get());
  NameWindow* w = Window();
  // Both ways into the editor are tried. After the refused add the table must still hold one
  // record, so no blank one may stay behind.
  for (uint16_t command : {shell::cmBrowseAdd, shell::cmBrowseEdit}) {
    bool box = false;
    screen.pushCall([&] { box = Shown("holds no usable") && Shown("dialog \"NameEditDialog\""); });
    screen.pushKey(kbEnter);
    Command(w, command);
    EXPECT_TRUE(box) << command;
  }
  EXPECT_EQ(Names(w), std::vector<std::string>{"Zoe"});
  EXPECT_EQ(Records<NameRecord>(TableId::Names).size(), 1u);
  // The other resource file is destroyed at the end of this test, so the fixture's own is set
  // again before that.
  shell::SetPlannerResources(resources.get());
}

TEST_F(NameTest, EditorHasNineTextsOfTheirSizes) {
  auto d = shell::LoadResourceViewAs<tui::Dialog>(shell::kNameEditDialogKey);
  ASSERT_NE(d, nullptr);
  std::vector<int> sizes;
  const auto& views = d->subviews();
  // The views run from the last inserted to the first; going backwards gives the order of the data
  // record.
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if (auto* l = dynamic_cast<tui::InputLine*>(*it)) sizes.push_back(l->maxLen);
  EXPECT_EQ(sizes, (std::vector<int>{50, 50, 50, 30, 4, 10, 12, 12, 16}));
  auto w = shell::LoadResourceViewAs<NameWindow>(shell::kNameWindowKey);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(dynamic_cast<NameList*>(w->list()), nullptr);
}

// The telephones' labels say the type a number is exported with when it
// brings none (work, home); every label and button keeps a letter of its
// own, each label is whole in its place, and the dialog fits 80 x 25.
TEST_F(NameTest, EditorLabelsSayTheTelephonesTypesAndFit) {
  auto d = shell::LoadResourceViewAs<tui::Dialog>(shell::kNameEditDialogKey);
  ASSERT_NE(d, nullptr);
  EXPECT_LE(d->size.x, 80);
  EXPECT_LE(d->size.y, 25 - 2);  // between the menu bar and the status line
  std::vector<std::string> labels;
  std::set<uint8_t> letters;
  const auto& views = d->subviews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    std::string text;
    if (auto* l = dynamic_cast<tui::Label*>(*it)) {
      text = l->text;
      labels.push_back(text);
      // Tildes only mark the letter and take no column. "Telephone 2 (home)" shows 18 characters,
      // and with the lead column it fills the label's 19 exactly.
      const auto shown = static_cast<int>(text.size() - std::count(text.begin(), text.end(), '~'));
      EXPECT_LE(shown + 1, l->size.x) << text;  // the label's lead column
    } else if (auto* b = dynamic_cast<tui::Button*>(*it)) {
      text = b->title;
    } else {
      continue;
    }
    // The insert fails when a label or button before this one has the same letter.
    EXPECT_TRUE(letters.insert(tui::hotKey(text)).second) << text << ": its letter is taken";
  }
  ASSERT_EQ(labels.size(), 9u);
  EXPECT_EQ(labels[6], "T~e~lephone (work)");
  EXPECT_EQ(labels[7], "Telephone ~2~ (home)");
}

// Typing in the names window finds a name by its sort text; a letter that
// is a button's (o is Ok's, d Delete's) never presses the button.
TEST_F(NameTest, TypingFindsBySortTextAndPressesNoButton) {
  Store(TableId::Names, Name("CMP1", "Zoe", "ADAMS"));
  Store(TableId::Names, Name("CMP2", "Ann", "LOPEZ"));
  Store(TableId::Names, Name("CMP3", "Al", "LORD"));
  NameWindow* w = Window();
  ASSERT_NE(w, nullptr);
  bool box_seen = false;
  for (char ch : std::string("lo")) {
    screen.pushText(std::string(1, ch));
    // Looks after every letter whether a dialog is running, since one opened by a button could be
    // closed again by a later key. The flag is captured by reference, so Pump must use up the
    // script within this test.
    screen.pushCall([&] { box_seen |= tui::Group::theTopView != nullptr; });
  }
  Pump();
  ASSERT_TRUE(OnDesktop(w));
  EXPECT_FALSE(box_seen);
  EXPECT_EQ(w->search_text, "lo");
  // The sort texts stand as ADAMS, LOPEZ, LORD. Both of the last two begin with "lo", and the
  // first of them gets the focus.
  EXPECT_EQ(w->FocusedIndex(), 1);  // LOPEZ, though "Al" shows no "lo"
  screen.pushText("r");
  // After "lor" only LORD fits; the d must extend the search and not start a delete.
  screen.pushText("d");
  screen.pushCall([&] { box_seen |= tui::Group::theTopView != nullptr; });
  Pump();
  EXPECT_EQ(w->FocusedIndex(), 2);  // LORD
  EXPECT_FALSE(box_seen);
  EXPECT_EQ(Records<NameRecord>(TableId::Names).size(), 3u);
}

}  // namespace
}  // namespace calvora::kinds
