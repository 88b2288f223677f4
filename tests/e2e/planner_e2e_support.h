// Shared by the planner's end-to-end tests: the planner started in the
// foreground in a directory of its own with the about box closed, and the
// seven reports printed from their dialogs, each compared byte for byte
// with what calvdb prints for the same tables.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {

inline std::string PlannerFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// `planner` started with /X in `dir` (no colours), the about box closed.
inline void StartPlanner(std::unique_ptr<PtySession>& s, const std::string& planner, const std::string& dir) {
  SessionOptions o;
  o.cwd = dir;
  o.env.push_back("NO_COLOR=1");
  std::string error;
  s = std::make_unique<PtySession>();
  ASSERT_TRUE(s->start(planner, {"/X"}, o, &error)) << error;
  ASSERT_TRUE(s->waitForText("Version")) << s->text();
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForNoText("Version")) << s->text();
}

// Each of the seven reports from the Reports menu to NAME.txt in `dir`
// (every other one plain), and the same report from `calvdb report` for
// `working_date` to NAME.cli: the two files are the same.
inline void PrintEveryReportAsCalvdbDoes(PtySession& s, const std::string& dir, const std::string& calvdb,
                                         const std::string& working_date) {
  struct Report {
    const char* letter;
    const char* title;
    const char* name;
    int fields_before;  // date, or month and year
    bool plain;
  };
  const Report reports[] = {
      {"d", "Daily Summary", "daily", 0, false},     {"w", "Weekly Overview", "weekly", 1, true},
      {"r", "Work Report", "work", 1, false},        {"t", "Time Summary", "time", 2, true},
      {"e", "Expense Report", "expenses", 2, false}, {"p", "Project Listing", "projects", 0, true},
      {"o", "Things To Do", "todo", 0, false},
  };
  for (const Report& r : reports) {
    SCOPED_TRACE(r.name);
    const std::string file = std::string(r.name) + ".txt";
    ASSERT_TRUE(s.press("Alt+P"));
    ASSERT_TRUE(s.waitStable());
    ASSERT_TRUE(s.press(r.letter));
    ASSERT_TRUE(s.waitForText(r.title) && s.waitStable()) << s.text();
    for (int i = 0; i < r.fields_before; ++i) ASSERT_TRUE(s.press("Tab"));
    s.type(file);
    if (r.plain) {
      ASSERT_TRUE(s.press("Tab"));
      ASSERT_TRUE(s.press("Space"));
    }
    ASSERT_TRUE(s.press("Enter"));
    ASSERT_TRUE(s.waitForNoText(r.title)) << s.text();
    ASSERT_TRUE(s.waitStable());
    const std::string cli = std::string(r.name) + ".cli";
    CommandRun run = RunIn(dir, "'" + calvdb + "' report " + r.name + " --working-date " + working_date + " -o " +
                                    cli + (r.plain ? " --plain" : ""));
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string printed = PlannerFileText(std::filesystem::path(dir) / file);
    EXPECT_GT(printed.size(), 100u);
    EXPECT_EQ(printed, PlannerFileText(std::filesystem::path(dir) / cli));
  }
}

}  // namespace calvora::e2e
