/*
 * Plays a scripted user against the projects window, its editor and the project pick list. Keys,
 * text and calls are queued on `screen` first; the command sent afterwards opens a modal dialog
 * that uses them up, and returns once the script has closed it. Queued calls look at the screen in
 * mid-dialog and leave what they find in local flags. Rows must be stored before Window(), which
 * reads the table as it opens. Table rows and window lines are compared separately, since the two
 * can differ.
 */
#include "kinds/project_kind.h"

#include <gtest/gtest.h>

#include "kinds/resource_kind_test_fixture.h"
#include "platform/terminal/key_codes.h"
#include "shell/commands.h"
#include "shell/editor_fields.h"
#include "shell/help_contexts.h"
#include "shell/working_date.h"

namespace calvora::kinds {
namespace {

ProjectRecord Project(const std::string& code, const std::string& name = "") {
  ProjectRecord r;
  r.SetCode(code);
  r.SetName(name);
  r.SetDueDate(DayNumberOf(30, 6, 1992));  // the date line refuses a blank date
  return r;
}

// Keeps the order of the rows, so a comparison checks the order they were read in as well as their
// contents.
std::vector<std::string> Codes(const std::vector<ProjectRecord>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.Code());
  return out;
}

class ProjectTest : public testing::ResourceKindTest {
 protected:
  ProjectWindow* Window() { return OpenWindow<ProjectWindow>(shell::kProjectWindowKey); }
  static std::vector<std::string> Lines(const ProjectWindow* w) { return ResourceKindTest::Lines(w, 30); }
};

TEST_F(ProjectTest, WindowListsTheCodesInKeyOrder) {
  // Stored out of order, so a list in order of entry would fail. "zeta" comes last whether or not
  // case counts, so the test does not settle that.
  for (const char* c : {"MERCURY", "ALPHA", "zeta", "BETA"}) Store(TableId::Projects, Project(c));
  ProjectWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"ALPHA", "BETA", "MERCURY", "zeta"}));
  EXPECT_NE(dynamic_cast<ProjectList*>(w->list()), nullptr);
}

TEST_F(ProjectTest, NewProjectCancelledLeavesTheTableAsItWas) {
  Store(TableId::Projects, Project("A"));
  ProjectWindow* w = Window();
  // With a code typed the record could be stored: what keeps it out of the table is Esc, not the
  // refusal of an empty code.
  screen.pushText("NEW");
  screen.pushKey(kbEsc);
  Command(w, shell::cmBrowseAdd);
  EXPECT_EQ(Codes(Records<ProjectRecord>(TableId::Projects)), std::vector<std::string>{"A"});
  EXPECT_EQ(Lines(w), std::vector<std::string>{"A"});
  ExpectSound(TableId::Projects);
}

TEST_F(ProjectTest, NewProjectIsStoredAtTheFocusedLineDueToday) {
  for (const char* c : {"A", "C"}) Store(TableId::Projects, Project(c));
  // The two dates must differ, or the due date check below could not tell today from the working
  // date.
  ASSERT_NE(shell::WorkingDate(), TodayNumber());
  ProjectWindow* w = Window();
  // Focuses "C" at index 1; the new line goes in there and pushes "C" to index 2.
  w->ShowList(1);
  screen.pushText("B");
  screen.pushKey(kbTab);
  screen.pushText("Bravo");
  screen.pushKey(kbEnter);  // OK is the default button
  Command(w, shell::cmBrowseAdd);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(w->FocusedIndex(), 1);
  auto rows = Records<ProjectRecord>(TableId::Projects);
  ASSERT_EQ(Codes(rows), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(rows[1].Name(), "Bravo");
  // Today: the untouched date field gives back the stored date.
  EXPECT_EQ(rows[1].DueDate(), TodayNumber());
  EXPECT_EQ(rows[1].StoreLink(), 0u);
  ExpectSound(TableId::Projects);
}

struct RefusedCase {
  std::string typed;  // the code entered
  std::string message;
};

class ProjectCodeRefused : public ProjectTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ProjectCodeRefused, KeepsTheDialogOpenAndLosesNoProject) {
  const RefusedCase& c = GetParam();
  Store(TableId::Projects, Project("TAKEN", "the first"));
  ProjectWindow* w = Window();
  bool box = false, still_open = false;
  // The script: the code to be refused, Enter for OK, a look at the message box, Enter to close
  // it, a look at the dialog behind it, then a free code. An empty code queues no keys, so the
  // field stays as a new project has it.
  screen.pushText(c.typed);
  screen.pushKey(kbEnter);
  screen.pushCall([&] { box = Shown(c.message); });
  screen.pushKey(kbEnter);  // closes the message box
  screen.pushCall([&] { still_open = Shown("Project code"); });
  screen.pushKey(kbCtrlY);  // the code field is focused again
  screen.pushText("FRESH");
  screen.pushKey(kbEnter);
  Command(w, shell::cmBrowseAdd);
  EXPECT_TRUE(box);
  EXPECT_TRUE(still_open);
  auto rows = Records<ProjectRecord>(TableId::Projects);
  ASSERT_EQ(Codes(rows), (std::vector<std::string>{"FRESH", "TAKEN"}));
  // The name shows that this is still the first TAKEN and not a row written over it.
  EXPECT_EQ(rows[1].Name(), "the first");
  ExpectSound(TableId::Projects);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectCodeRefused,
                         ::testing::Values(RefusedCase{"", "A project needs a code."},
                                           RefusedCase{"TAKEN", "Another project has the code"}));

TEST_F(ProjectTest, ChangingToATakenCodeIsRefusedToo) {
  for (const char* c : {"A", "B"}) Store(TableId::Projects, Project(c));
  ProjectWindow* w = Window();
  w->ShowList(1);
  bool box = false;
  screen.pushKey(kbCtrlY);
  screen.pushText("A");
  screen.pushKey(kbEnter);
  screen.pushCall([&] { box = Shown("Another project has the code A."); });
  screen.pushKey(kbEnter);
  screen.pushKey(kbEsc);  // gives up
  Command(w, shell::cmBrowseEdit);
  EXPECT_TRUE(box);
  EXPECT_EQ(Codes(Records<ProjectRecord>(TableId::Projects)), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ProjectTest, ChangedCodeKeepsItsLineUntilTheNextReload) {
  for (const char* c : {"A", "B", "C"}) Store(TableId::Projects, Project(c));
  ProjectWindow* w = Window();
  w->ShowList(0);
  screen.pushKey(kbCtrlY);
  screen.pushText("Z");
  screen.pushKey(kbEnter);
  Command(w, shell::cmBrowseEdit);
  // The item is changed in place, so "Z" stands before "B" although its key now sorts last.
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"Z", "B", "C"}));
  tui::Event reload = tui::Event::broadcast(shell::cmReloadRecords);
  app->desktop->handleEvent(reload);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"B", "C", "Z"}));
  ExpectSound(TableId::Projects);
}

TEST_F(ProjectTest, BadDueDateIsRefusedAndAGoodOneStored) {
  Store(TableId::Projects, Project("A"));
  ProjectWindow* w = Window();
  bool box = false;
  // Code, Name, Remark and Manager come before it, one Tab each.
  for (int i = 0; i < 4; ++i) screen.pushKey(kbTab);  // to the due date
  screen.pushKey(kbCtrlY);
  // February 1992 had 29 days, so the 30th is refused and the 29th taken: the check has to know
  // the length of the month and the leap year, not just a range of 1 to 31.
  screen.pushText("02/30/92");
  screen.pushKey(kbEnter);
  screen.pushCall([&] { box = Shown("Entry is not a valid Date"); });
  screen.pushKey(kbEnter);
  // No Ctrl-Y comes before this text, so the refused entry has to give way to it by itself.
  screen.pushText("02/29/92");
  screen.pushKey(kbEnter);
  Command(w, shell::cmBrowseEdit);
  EXPECT_TRUE(box);
  auto rows = Records<ProjectRecord>(TableId::Projects);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].DueDate(), DayNumberOf(29, 2, 1992));
}

TEST_F(ProjectTest, DeleteAsksAndRemovesRecordAndKey) {
  for (const char* c : {"A", "B"}) Store(TableId::Projects, Project(c));
  ProjectWindow* w = Window();
  w->ShowList(1);
  bool asked = false;
  screen.pushCall([&] { asked = Shown("Delete: B"); });
  screen.pushKey(kbAltY);
  Command(w, shell::cmBrowseDelete);
  EXPECT_TRUE(asked);
  EXPECT_EQ(Codes(Records<ProjectRecord>(TableId::Projects)), std::vector<std::string>{"A"});
  EXPECT_EQ(Lines(w), std::vector<std::string>{"A"});
  ExpectSound(TableId::Projects);
}

// A resource file whose project editor holds other fields: an error box and
// the table as it was, for a new project and a change alike.
TEST_F(ProjectTest, AnEditorOfOtherFieldsInTheResourceFileIsRefused) {
  Store(TableId::Projects, Project("A"));
  // Swaps the editor alone. The window's own entry is unchanged, so the window still opens and the
  // error comes when a command asks for the editor.
  std::unique_ptr<tui::ResourceFile> other = BuildResources(shell::kProjectEditDialogKey);
  shell::SetPlannerResources(other.get());
  ProjectWindow* w = Window();
  for (uint16_t command : {shell::cmBrowseAdd, shell::cmBrowseEdit}) {
    bool box = false;
    screen.pushCall([&] { box = Shown("holds no usable") && Shown("dialog \"ProjEditDialog\""); });
    screen.pushKey(kbEnter);
    Command(w, command);
    EXPECT_TRUE(box) << command;
  }
  EXPECT_EQ(Codes(Records<ProjectRecord>(TableId::Projects)), std::vector<std::string>{"A"});
  EXPECT_EQ(Lines(w), std::vector<std::string>{"A"});
  // `other` is destroyed when this test ends, and the setter was given a bare pointer to it. Going
  // back to the fixture's file here keeps the teardown from meeting a destroyed one.
  shell::SetPlannerResources(resources.get());
}

TEST_F(ProjectTest, FindBroadcastNamesTheWindow) {
  ProjectWindow* w = Window();
  // The message returns the view that took it. No names window is open, so the second search must
  // come back null: this window may not answer another kind's command.
  EXPECT_EQ(tui::message(app->desktop, tui::evBroadcast, shell::cmFindProjectWindow), w);
  EXPECT_EQ(tui::message(app->desktop, tui::evBroadcast, shell::cmFindNameWindow), nullptr);
}

TEST_F(ProjectTest, PickListOverAFreshProjectList) {
  for (const char* c : {"B", "A"}) Store(TableId::Projects, Project(c));
  // The list is read in code order, so "A" is at 0 and "B" at 1 though "B" was stored first. With
  // nothing set yet, the line shows the first project.
  auto pick = MakeProjectPickList(8);
  EXPECT_EQ(pick->origin, tui::Point(2, 8));
  EXPECT_EQ(pick->data, "A");
  EXPECT_EQ(pick->list()->items().limit(), kProjectPickLimit);
  EXPECT_EQ(pick->browser()->title, "Project");
  EXPECT_EQ(pick->browser()->options, 23);
  EXPECT_EQ(ProjectPickIndex(*pick, "B"), 1);
  EXPECT_EQ(ProjectPickIndex(*pick, "GONE"), 0);  // the first is preselected
  EXPECT_EQ(ProjectPickIndex(*pick, ""), 0);
  EXPECT_EQ(ProjectPickCode(*pick, 1), "B");
  EXPECT_EQ(ProjectPickCode(*pick, -1), "");
}

TEST_F(ProjectTest, PickListOverNoProjectsGivesAnEmptyCode) {
  auto pick = MakeProjectPickList(8);
  EXPECT_EQ(pick->data, "");
  uint8_t rec[2] = {0, 0};
  // Index 0 is what ProjectPickIndex gives when it finds no project, so an editor passes in the
  // same value over an empty table.
  pick->setData(rec);
  pick->getData(rec);
  // Joins the two bytes, low byte first: FF FF gives 65535, which becomes -1 as a signed 16-bit
  // number.
  int16_t index = static_cast<int16_t>(rec[0] | rec[1] << 8);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ProjectPickCode(*pick, index), "");
}

TEST_F(ProjectTest, ProjectsCanBeAddedFromThePickListsBrowser) {
  Store(TableId::Projects, Project("A"));
  auto pick = MakeProjectPickList(8);
  // Queued before OpenBrowser, which returns when the last key has closed the browser. No date is
  // typed, because a new project starts with a due date the editor accepts.
  screen.pushKey(kbAltA);  // Add, in the browser
  screen.pushText("B");
  screen.pushKey(kbEnter);  // OK in the project dialog
  screen.pushKey(kbAltO);   // OK in the browser: the new project
  EXPECT_EQ(pick->OpenBrowser(), tui::cmOK);
  EXPECT_EQ(Codes(Records<ProjectRecord>(TableId::Projects)), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ProjectPickCode(*pick, pick->chosen_index), "B");
}

TEST_F(ProjectTest, StoredViewsReadBackFromTheResourceFile) {
  for (const char* key : {shell::kProjectWindowKey, shell::kProjectEditDialogKey}) {
    auto v = shell::LoadResourceView(key);
    ASSERT_NE(v, nullptr) << key;
    EXPECT_TRUE(resources->ok());
  }
  auto w = shell::LoadResourceViewAs<ProjectWindow>(shell::kProjectWindowKey);
  ASSERT_NE(w, nullptr);
  // The window comes from the file without a Reload, so its list is still empty.
  EXPECT_EQ(w->list()->count(), 0);
  EXPECT_EQ(w->helpCtx, shell::hcProjectWindow);
  EXPECT_EQ(w->options & shell::boConfirmDelete, shell::boConfirmDelete);
  auto d = shell::LoadResourceViewAs<tui::Dialog>(shell::kProjectEditDialogKey);
  ASSERT_NE(d, nullptr);
  // Each field takes one byte more than its longest text: 40 + 1 for Code, Name and Remark, 10 + 1
  // for Manager and DueDate, 145 in all.
  EXPECT_EQ(d->dataSize(), 41u + 41 + 41 + 11 + 11);
  // Building the resources twice gives the same bytes.
  tui::MemoryStream a, b;
  tui::ResourceFile::Writer wa, wb;
  for (auto& e : KindResources()) wa.put<tui::View>(e.key, e.make().get());
  for (auto& e : KindResources()) wb.put<tui::View>(e.key, e.make().get());
  wa.write(a);
  wb.write(b);
  EXPECT_EQ(a.bytes(), b.bytes());
}

TEST_F(ProjectTest, ProjectItemsAndListsStoreTheirRecordBytes) {
  ProjectList list;
  list.insert(std::make_unique<ProjectItem>(Project("CODE", "name")));
  // Written to one stream and read through another made from its bytes, so the record can come
  // across by those bytes alone.
  tui::MemoryStream m;
  tui::ObjStream s(m);
  s.writeObject<tui::Object>(&list);
  ASSERT_TRUE(s.ok());
  tui::MemoryStream in(m.bytes());
  tui::ObjStream r(in);
  auto back = r.readObjectAs<tui::Object, ProjectList>();
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(back->count(), 1);
  EXPECT_EQ(static_cast<ProjectItem*>(back->at(0))->record, Project("CODE", "name"));
}

// "d" in the projects window finds a code; it never asks to delete.
TEST_F(ProjectTest, TypingFindsACodeAndNeverDeletes) {
  Store(TableId::Projects, Project("ACME"));
  Store(TableId::Projects, Project("DELTA"));
  Store(TableId::Projects, Project("OMEGA"));
  ProjectWindow* w = Window();
  ASSERT_NE(w, nullptr);
  bool box_seen = false;
  for (char ch : std::string("doc")) {
    // A look after each letter, since a box opened by "d" could be gone by the end; `|=` keeps an
    // earlier sighting.
    screen.pushText(std::string(1, ch));
    screen.pushCall([&] { box_seen |= tui::Group::theTopView != nullptr; });
  }
  Pump();
  ASSERT_TRUE(OnDesktop(w));
  EXPECT_FALSE(box_seen);
  EXPECT_EQ(w->search_text, "doc");
  EXPECT_EQ(w->FocusedIndex(), 2);  // OMEGA: the first code not below DOC
  EXPECT_EQ(Records<ProjectRecord>(TableId::Projects).size(), 3u);
}

}  // namespace
}  // namespace calvora::kinds
