// A table the planner cannot open, in the built calvora in a pseudo-terminal:
// the box names it, the program ends with exit code 1 and, once the screen
// is given back, the reason stays on the terminal; a table another program
// holds says so at once, and Esc gives up waiting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/planner_e2e_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

class PlannerTablesE2e : public testing::Test {
 protected:
  void SetUp() override {
    planner_ = ProgramPath("calvora");
    if (planner_.empty()) GTEST_SKIP() << "calvora is not built";
  }
  void TearDown() override {
    if (s && s->running()) {
      s->press("Alt+X");
      s->waitExit();
    }
  }
  void Start() { ASSERT_NO_FATAL_FAILURE(StartPlanner(s, planner_, data.path())); }
  // Confirms the not-open box; the planner must then end with code 1 and
  // leave `line` on the restored terminal.
  void ExpectEndsWith(const std::string& line) {
    ASSERT_TRUE(s->waitForText("Requested file is not open")) << s->text();
    ASSERT_TRUE(s->waitStable());
    ASSERT_TRUE(s->press("Enter"));
    std::optional<ExitStatus> st = s->waitExit();
    ASSERT_TRUE(st.has_value()) << s->text();
    EXPECT_TRUE(st->exited());
    EXPECT_EQ(st->code, 1) << "a table that cannot open ended the session with " << st->code;
    s->pump(100);
    EXPECT_FALSE(s->screen().altScreen()) << "the screen was not given back";
    EXPECT_NE(s->text().find(line), std::string::npos) << s->text();
  }

  std::string planner_;
  TempDir data;
  std::unique_ptr<PtySession> s;
};

TEST_F(PlannerTablesE2e, ATableThatCannotOpenEndsWithOneAndItsReason) {
  std::filesystem::create_directory(data.path() + "/TODO.DAT");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(s->press("F2"));
  ASSERT_TRUE(s->waitForText("TODO")) << s->text();
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWith("calvora: TODO: the table cannot be opened"));
}

TEST_F(PlannerTablesE2e, ALockedTableSaysSoAtOnceAndEscGivesUp) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(s->press("F9"));
  ASSERT_TRUE(s->waitForText(" Names ")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+K"));
  ASSERT_TRUE(s->waitForNoText(" Names ")) << s->text();
  // Another program holds NAMES for changes.
  int fd = ::open((data.path() + "/NAMES.DAT").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_TRUE(s->press("F9"));
  EXPECT_TRUE(s->waitForText("waiting for NAMES (in use by another program)", 2000))
      << "nothing shown while waiting:\n"
      << s->text();
  ASSERT_TRUE(s->press("Esc"));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWith("calvora: NAMES: the table cannot be opened: it is in use by another program"));
  ::close(fd);
}

// A hang-up while a new name's editor is open: the blank name stored when
// the editor opened is taken out again on the way out (it stayed before),
// and the tables are sound.
TEST_F(PlannerTablesE2e, AHangUpWithAnAddDialogOpenLeavesNoBlankRecord) {
  const std::string calvdb = ProgramPath("calvdb");
  if (calvdb.empty()) GTEST_SKIP() << "calvdb is not built";
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(s->press("F9"));
  ASSERT_TRUE(s->waitForText(" Names ")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Ins"));
  ASSERT_TRUE(s->waitForText("Sort name")) << s->text();
  ASSERT_TRUE(s->waitStable());
  s->kill(SIGHUP);
  ASSERT_TRUE(s->waitExit().has_value()) << s->text();
  CommandRun dump = RunIn(data.path(), "'" + calvdb + "' dump NAMES");
  EXPECT_EQ(dump.code, 0) << dump.out;
  EXPECT_EQ(std::count(dump.out.begin(), dump.out.end(), '\n'), 1) << "a record was left:\n" << dump.out;
  CommandRun check = RunIn(data.path(), "'" + calvdb + "' check NAMES");
  EXPECT_EQ(check.code, 0) << check.out;
}

}  // namespace
}  // namespace calvora::e2e
