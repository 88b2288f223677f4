// Projects, names and the project pick field end to end: the built calvora in
// a pseudo-terminal, worked through its windows and editors as a person
// would, each step checked on the screen and in the tables as calvdb dump
// prints them. calvdb check finds nothing after each session.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// Today as calvdb dump prints a date: "mm/dd/yyyy".
std::string Today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m/%d/%Y", &tm);
  return buf;
}

// One record of a dump: column name to text.
using DumpRow = std::map<std::string, std::string>;

class PlannerProjectsE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, "calvora");
    planner_ = path;
    calvdb_ = ProgramPath("calvdb");
    if (calvdb_.empty()) GTEST_SKIP() << "calvdb is not built";
    SessionOptions o;
    o.cwd = data.path();
    o.env.push_back("NO_COLOR=1");
    std::string error;
    s = std::make_unique<PtySession>();
    ASSERT_TRUE(s->start(planner_, {"/X"}, o, &error)) << error;
    ASSERT_TRUE(s->waitForText("Version")) << s->text();
    ASSERT_TRUE(s->press("Enter"));
    ASSERT_TRUE(s->waitForNoText("Version")) << s->text();
    ASSERT_TRUE(s->waitStable());
  }
  void TearDown() override {
    if (s && s->running()) {
      s->press("Alt+X");
      auto ended = s->waitExit();
      if (!ended) {
        // A test that failed may leave a modal view open; the planner ends
        // without it.
        if (!HasFailure()) ADD_FAILURE() << "the planner did not end\n" << s->text();
        s->kill(SIGKILL);
        s->waitExit();
      } else {
        EXPECT_EQ(ended->code, 0);
      }
    }
    if (planner_.empty() || calvdb_.empty()) return;
    CommandRun r = RunIn(data.path(), "'" + calvdb_ + "' check");
    if (r.code == 0) return;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_NE(line.find("not created yet"), std::string::npos) << line;
    }
  }

  // The records of `table` in key-1 order; none for a table not created yet.
  std::vector<DumpRow> Dump(const char* table) {
    CommandRun r = RunIn(data.path(), "'" + calvdb_ + "' dump " + table);
    std::vector<DumpRow> rows;
    if (r.code != 0) {
      EXPECT_NE(r.out.find("not created yet"), std::string::npos) << r.out;
      return rows;
    }
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> names = SplitTabs(line);
    while (std::getline(lines, line)) {
      std::vector<std::string> fields = SplitTabs(line);
      DumpRow row;
      for (size_t i = 0; i < names.size(); ++i) row[names[i]] = i < fields.size() ? fields[i] : "";
      rows.push_back(row);
    }
    return rows;
  }
  // One column of every record, in key-1 order.
  std::vector<std::string> Column(const char* table, const char* column) {
    std::vector<std::string> texts;
    for (DumpRow& row : Dump(table)) texts.push_back(row[column]);
    return texts;
  }

  void Press(const char* key) { ASSERT_TRUE(s->press(key)) << key; }
  // Waits for the text, then for the screen to settle, so that keys typed
  // next reach what shows it.
  bool Shows(const std::string& text) { return s->waitForText(text) && s->waitStable(); }
  void WaitGone(const std::string& text) { ASSERT_TRUE(s->waitForNoText(text)) << s->text(); }
  // Tab to the next field, whose text the typing replaces.
  void Next(const std::string& text = "") {
    Press("Tab");
    if (!text.empty()) s->type(text);
  }
  // OK on the editor in front; `mark` is a text only that editor shows.
  void Ok(const std::string& mark) {
    ASSERT_TRUE(s->waitStable());
    Press("Alt+O");
    WaitGone(mark);
    ASSERT_TRUE(s->waitStable());
  }
  int RowOf(const std::string& text) const {
    for (int y = 0; y < s->screen().height(); ++y) {
      if (s->row(y).find(text) != std::string::npos) return y;
    }
    return -1;
  }
  // Closes the record window in front and opens it again: its list is read
  // from the table afresh.
  void Reopen(const char* key, const std::string& title) {
    Press("Alt+F3");
    WaitGone(title);
    Press(key);
    ASSERT_TRUE(Shows(title)) << s->text();
  }
  // Adds a project through the projects window in front.
  void AddProject(const char* code, const char* name) {
    Press("Ins");
    ASSERT_TRUE(Shows("Manager")) << s->text();
    s->type(code);
    Next(name);
    ASSERT_NO_FATAL_FAILURE(Ok("Manager"));
    ASSERT_TRUE(Shows(code)) << s->text();
  }
  // Presses OK on the project editor and expects `message` in an error box,
  // which Enter closes, leaving the editor open.
  void ExpectRefused(const std::string& message) {
    ASSERT_TRUE(s->waitStable());
    Press("Alt+O");
    ASSERT_TRUE(Shows(message)) << s->text();
    Press("Enter");
    WaitGone(message);
    ASSERT_TRUE(Shows("Manager")) << s->text();
  }

  TempDir data;
  std::unique_ptr<PtySession> s;
  std::string planner_;
  std::string calvdb_;
};

using Texts = std::vector<std::string>;

TEST_F(PlannerProjectsE2e, ProjectsListInCodeOrderAndKeepTheirCodesUnique) {
  Press("F8");
  ASSERT_TRUE(Shows(" Projects ")) << s->text();
  ASSERT_NO_FATAL_FAILURE(AddProject("ZULU", "Zulu site"));
  ASSERT_NO_FATAL_FAILURE(AddProject("ALPHA", "Alpha plant"));
  EXPECT_EQ(Column("PROJECTS", "Code"), (Texts{"ALPHA", "ZULU"}));
  EXPECT_EQ(Column("PROJECTS", "DueDate"), (Texts{Today(), Today()}));  // a new one's
  ASSERT_NO_FATAL_FAILURE(Reopen("F8", " Projects "));
  ASSERT_GE(RowOf("ALPHA"), 0) << s->text();
  EXPECT_LT(RowOf("ALPHA"), RowOf("ZULU")) << s->text();

  // ZULU becomes MIKE, renamed; it keeps its place until the list is read
  // again, then stays after ALPHA.
  Press("Home");
  Press("Down");
  Press("Alt+E");
  ASSERT_TRUE(Shows("Manager")) << s->text();
  s->type("MIKE");
  Next("Mike works");
  ASSERT_NO_FATAL_FAILURE(Ok("Manager"));
  ASSERT_TRUE(Shows("MIKE")) << s->text();
  std::vector<DumpRow> projects = Dump("PROJECTS");
  ASSERT_EQ(projects.size(), 2u);
  EXPECT_EQ(projects[1]["Code"], "MIKE");
  EXPECT_EQ(projects[1]["Name"], "Mike works");
  ASSERT_NO_FATAL_FAILURE(Reopen("F8", " Projects "));
  EXPECT_EQ(RowOf("ZULU"), -1) << s->text();
  EXPECT_LT(RowOf("ALPHA"), RowOf("MIKE")) << s->text();

  // A new project without a code, then with a taken one: refused each time,
  // the editor stays open, and cancelling it leaves the table as it was.
  Press("Ins");
  ASSERT_TRUE(Shows("Manager")) << s->text();
  ASSERT_NO_FATAL_FAILURE(ExpectRefused("A project needs a code."));
  s->type("ALPHA");
  Next("Second alpha");
  ASSERT_NO_FATAL_FAILURE(ExpectRefused("Another project has the code ALPHA."));
  // The new project's blank record waits under the empty code meanwhile.
  EXPECT_EQ(Column("PROJECTS", "Name"), (Texts{"", "Alpha plant", "Mike works"}));
  Press("Esc");
  WaitGone("Manager");
  EXPECT_EQ(Column("PROJECTS", "Code"), (Texts{"ALPHA", "MIKE"}));
  // Changing MIKE's code to ALPHA's is refused too.
  Press("Home");
  Press("Down");
  Press("Alt+E");
  ASSERT_TRUE(Shows("Manager")) << s->text();
  s->type("ALPHA");
  ASSERT_NO_FATAL_FAILURE(ExpectRefused("Another project has the code ALPHA."));
  Press("Esc");
  WaitGone("Manager");
  projects = Dump("PROJECTS");
  ASSERT_EQ(projects.size(), 2u);
  EXPECT_EQ(projects[0]["Name"], "Alpha plant");
  EXPECT_EQ(projects[1]["Code"], "MIKE");

  // Delete MIKE: No keeps it, Yes removes it.
  Press("Home");
  Press("Down");
  Press("Del");
  ASSERT_TRUE(Shows("Delete: MIKE")) << s->text();
  Press("Alt+N");
  WaitGone("Delete:");
  EXPECT_EQ(Column("PROJECTS", "Code"), (Texts{"ALPHA", "MIKE"}));
  ASSERT_TRUE(s->waitStable());
  Press("Del");
  ASSERT_TRUE(Shows("Delete: MIKE")) << s->text();
  Press("Alt+Y");
  WaitGone("MIKE");
  EXPECT_GE(RowOf("ALPHA"), 0) << s->text();
  EXPECT_EQ(Column("PROJECTS", "Code"), (Texts{"ALPHA"}));
}

TEST_F(PlannerProjectsE2e, NamesAreAddedEditedAndDeleted) {
  // The editor's label of Text5 marks it on the screen.
  const std::string editor = "Postal code";
  Press("F9");
  ASSERT_TRUE(Shows(" Names ")) << s->text();
  Press("Ins");
  ASSERT_TRUE(Shows(editor)) << s->text();
  s->type("Wile E. Coyote");
  for (int i = 0; i < 5; ++i) Next();
  Next("555-0101");  // Text6, the telephone
  ASSERT_NO_FATAL_FAILURE(Ok(editor));
  int line = RowOf("Wile E. Coyote");
  ASSERT_GE(line, 0) << s->text();
  EXPECT_NE(s->row(line).find("555-0101"), std::string::npos) << s->text();

  // Edit the telephone and the city (Enter moves on in this window).
  Press("Alt+E");
  ASSERT_TRUE(Shows(editor)) << s->text();
  Next();
  Next();
  Next("Mesa");
  Next();
  Next();
  Next("555-0199");
  ASSERT_NO_FATAL_FAILURE(Ok(editor));
  ASSERT_TRUE(Shows("555-0199")) << s->text();
  EXPECT_EQ(s->text().find("555-0101"), std::string::npos) << s->text();
  std::vector<DumpRow> names = Dump("NAMES");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0]["Name"], "Wile E. Coyote");
  EXPECT_EQ(names[0]["Text3"], "Mesa");
  EXPECT_EQ(names[0]["Text6"], "555-0199");
  EXPECT_EQ(names[0]["Tag"], "CMP");

  // Add, then OK without typing: no record remains.
  Press("Ins");
  ASSERT_TRUE(Shows(editor)) << s->text();
  ASSERT_NO_FATAL_FAILURE(Ok(editor));
  EXPECT_EQ(Dump("NAMES").size(), 1u);

  // Add another and delete it, confirmed.
  Press("Ins");
  ASSERT_TRUE(Shows(editor)) << s->text();
  s->type("Road Runner");
  ASSERT_NO_FATAL_FAILURE(Ok(editor));
  ASSERT_TRUE(Shows("Road Runner")) << s->text();
  EXPECT_EQ(Column("NAMES", "Name"), (Texts{"Wile E. Coyote", "Road Runner"}));
  Press("Del");
  ASSERT_TRUE(Shows("Delete: Road Runner")) << s->text();
  Press("Alt+Y");
  WaitGone("Road Runner");
  EXPECT_GE(RowOf("Wile E. Coyote"), 0) << s->text();
  EXPECT_EQ(Column("NAMES", "Name"), (Texts{"Wile E. Coyote"}));
  ASSERT_NO_FATAL_FAILURE(Reopen("F9", " Names "));
  EXPECT_GE(RowOf("Wile E. Coyote"), 0) << s->text();
  EXPECT_EQ(RowOf("Road Runner"), -1) << s->text();
}

TEST_F(PlannerProjectsE2e, ThePickFieldChoosesAProjectByBrowserByItsStartOrNewlyAdded) {
  Press("F8");
  ASSERT_TRUE(Shows(" Projects ")) << s->text();
  for (const char* code : {"ALPHA", "BRAVO", "BRIDGE"}) {
    ASSERT_NO_FATAL_FAILURE(AddProject(code, "Site"));
  }
  Press("Alt+F3");
  WaitGone(" Projects ");
  Press("F2");
  ASSERT_TRUE(Shows(" Things To Do ")) << s->text();

  // Through the browser: Right on the field opens it, End and Enter choose.
  Press("Ins");
  ASSERT_TRUE(Shows(" To Do Item ")) << s->text();
  s->type("Build bridge");
  Next();
  Next();  // the project field, showing the first project
  ASSERT_TRUE(Shows("ALPHA")) << s->text();
  // The status line tells the editor's keys on the field and the
  // browser's in the browser.
  EXPECT_NE(s->row(24).find("Alt+O keeps"), std::string::npos) << s->text();
  Press("Right");
  ASSERT_TRUE(Shows("BRIDGE")) << s->text();
  EXPECT_NE(s->row(24).find("Enter chooses"), std::string::npos) << s->text();
  Press("End");
  ASSERT_TRUE(s->waitStable());
  Press("Enter");
  WaitGone("BRAVO");
  ASSERT_TRUE(Shows("BRIDGE")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Ok(" To Do Item "));
  ASSERT_TRUE(Shows("Build bridge")) << s->text();

  // By typing the start of a code and leaving the field with Tab: the first
  // project that starts with it.
  Press("Ins");
  ASSERT_TRUE(Shows(" To Do Item ")) << s->text();
  s->type("Brave the storm");
  Next();
  Next("BR");
  Press("Tab");
  ASSERT_NO_FATAL_FAILURE(Ok(" To Do Item "));
  ASSERT_TRUE(Shows("Brave the storm")) << s->text();

  // A project added from the browser (Insert opens it, Alt+A adds): the
  // browser and the editor under it stay in front, and the new project,
  // focused where it was added, is chosen.
  Press("Ins");
  ASSERT_TRUE(Shows(" To Do Item ")) << s->text();
  s->type("Charter a boat");
  Next();
  Next();
  Press("Ins");
  ASSERT_TRUE(Shows("BRIDGE")) << s->text();
  Press("Alt+A");
  ASSERT_TRUE(Shows("Manager")) << s->text();
  s->type("CHARLIE");
  ASSERT_NO_FATAL_FAILURE(Ok("Manager"));
  ASSERT_TRUE(Shows("CHARLIE")) << s->text();
  EXPECT_NE(s->text().find("Charter"), std::string::npos) << s->text();  // the editor's item
  EXPECT_NE(s->row(24).find("Enter chooses"), std::string::npos) << s->text();
  Press("Enter");
  WaitGone("BRIDGE");
  ASSERT_TRUE(Shows(" To Do Item ")) << s->text();
  // The field keeps the width of the longest code when the editor opened.
  EXPECT_NE(s->text().find("CHARLI "), std::string::npos) << s->text();
  ASSERT_NO_FATAL_FAILURE(Ok(" To Do Item "));
  ASSERT_TRUE(Shows("Charter a boat")) << s->text();

  EXPECT_EQ(Column("PROJECTS", "Code"), (Texts{"ALPHA", "BRAVO", "BRIDGE", "CHARLIE"}));
  std::map<std::string, std::string> project_of;
  for (DumpRow& row : Dump("TODO")) project_of[row["Item"]] = row["Project"];
  EXPECT_EQ(project_of,
            (std::map<std::string, std::string>{
                {"Build bridge", "BRIDGE"}, {"Brave the storm", "BRAVO"}, {"Charter a boat", "CHARLIE"}}));
}

}  // namespace
}  // namespace calvora::e2e
