// The data directory of the three programs end to end: --data DIR and
// CALVORA_DATA name the directory used instead of the current one, and a
// directory that cannot hold the tables is refused at start with one line
// naming it and exit code 1, before any screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

bool HasTables(const fs::path& dir) { return fs::exists(dir / "APPTS.DAT") && fs::exists(dir / "NAMES.IX"); }

bool NothingIn(const fs::path& dir) { return fs::is_empty(dir); }

// "data" to keep the tables in and an empty "work" to start in.
class DataDirectoryE2e : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(work);
    std::ofstream(root / "file") << "not a directory";
  }
  void TearDown() override {
    if (s && s->running()) s->kill(SIGKILL);
  }
  SessionOptions Options(std::vector<std::string> env = {}) const {
    SessionOptions o;
    o.cwd = work;
    o.env = {"NO_COLOR=1", "CALVORA_DATA", "CALVORA_TSR", "SHELL=/bin/sh", "PS1=$ ", "ENV",
             "XDG_RUNTIME_DIR=" + root.string()};
    o.env.insert(o.env.end(), env.begin(), env.end());
    return o;
  }
  // Starts `program` in a terminal and waits for its end: the refusal
  // comes with the terminal there, before any screen.
  void ExpectRefused(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::string& named) {
    SCOPED_TRACE(program + " " + testing::PrintToString(args) + testing::PrintToString(env));
    s = std::make_unique<PtySession>();
    std::string error;
    ASSERT_TRUE(s->start(program, args, Options(env), &error)) << error;
    auto ended = s->waitExit();
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->code, 1);
    const std::string& out = s->transcript();
    EXPECT_NE(out.find("data directory \"" + named + "\""), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "a screen was started";
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    EXPECT_TRUE(NothingIn(work));
  }

  TempDir top;
  fs::path root = top.path();
  fs::path data = root / "data";
  fs::path work = root / "work";
  std::unique_ptr<PtySession> s;
};

TEST_F(DataDirectoryE2e, EachProgramRefusesADirectoryThatCannotHoldTheTables) {
  CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
  CALVORA_E2E_PROGRAM_OR_SKIP(calvdb, "calvdb");
  CALVORA_E2E_PROGRAM_OR_SKIP(calvset, "calvset");
  const std::string missing = (root / "missing").string(), file = (root / "file").string();
  struct Case {
    std::string program;
    std::vector<std::string> args, env;
    std::string named;
  };
  const Case cases[] = {
      {planner, {"--data", missing, "/X"}, {}, missing},
      {planner, {}, {"CALVORA_DATA=" + missing}, missing},  // the resident start too
      {planner, {"/X", "--data=" + file}, {}, file},
      // /proc takes no new file, not even from root.
      {planner, {"--data", "/proc", "/X"}, {}, "/proc"},
      // The option wins over the environment.
      {planner, {"--data", missing, "/X"}, {"CALVORA_DATA=" + data.string()}, missing},
      {calvdb, {"--data", missing, "check"}, {}, missing},
      {calvdb, {"check"}, {"CALVORA_DATA=" + missing}, missing},
      {calvdb, {"rebuild", "NAMES", "--data", "/proc"}, {}, "/proc"},
      {calvdb, {"import", "vcard", "x.vcf"}, {"CALVORA_DATA=" + file}, file},
      {calvset, {"--data", missing}, {}, missing},
      {calvset, {}, {"CALVORA_DATA=" + file}, file},
  };
  for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectRefused(c.program, c.args, c.env, c.named));
}

TEST_F(DataDirectoryE2e, AnUnloadRequestAndTheHelpNeedNoDataDirectory) {
  CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
  CALVORA_E2E_PROGRAM_OR_SKIP(calvdb, "calvdb");
  const std::string missing = (root / "missing").string();
  EXPECT_EQ(RunIn(work, "CALVORA_DATA='" + missing + "' '" + planner + "' /U").out, "Calvora/TSR not Installed\n");
  EXPECT_EQ(RunIn(work, "'" + planner + "' --data '" + missing + "' --help").code, 0);
  EXPECT_EQ(RunIn(work, "'" + calvdb + "' --data '" + missing + "' check --help").code, 0);
  // A value is needed.
  const CommandRun bare = RunIn(work, "'" + calvdb + "' check --data");
  EXPECT_EQ(bare.code, 2);
  EXPECT_EQ(bare.out, "calvdb: --data needs a directory (--data DIR)\n");
}

TEST_F(DataDirectoryE2e, ThePlannerKeepsItsTablesInTheDirectoryNamed) {
  CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
  CALVORA_E2E_PROGRAM_OR_SKIP(calvdb, "calvdb");
  s = std::make_unique<PtySession>();
  std::string error;
  // A value beginning with "/" is the directory, not switches.
  ASSERT_TRUE(s->start(planner, {"--data", data.string(), "/X"}, Options(), &error)) << error;
  ASSERT_TRUE(s->waitForText("Version")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForText("First run")) << s->text();
  ASSERT_TRUE(s->press("Alt+X"));
  auto ended = s->waitExit();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->code, 0);
  EXPECT_TRUE(HasTables(data));
  EXPECT_TRUE(NothingIn(work));
  // calvdb finds them through either way of naming the directory; a
  // reading command takes a directory that accepts no new files.
  EXPECT_EQ(RunIn(work, "'" + calvdb + "' --data '" + data.string() + "' check").code, 0);
  EXPECT_EQ(RunIn(work, "CALVORA_DATA='" + data.string() + "' '" + calvdb + "' check APPTS").code, 0);
  const CommandRun here = RunIn(work, "'" + calvdb + "' check APPTS");
  EXPECT_EQ(here.code, 1) << "no tables in the current directory: " << here.out;
  EXPECT_TRUE(NothingIn(work));
}

TEST_F(DataDirectoryE2e, TheResidentPlannerTakesTheEnvironmentAndTheShellStaysWhereTheUserWas) {
  CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
  s = std::make_unique<PtySession>();
  std::string error;
  ASSERT_TRUE(s->start(planner, {}, Options({"CALVORA_DATA=" + data.string()}), &error)) << error;
  ASSERT_TRUE(s->waitForText("Go Resident")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForText("$ ")) << s->text();
  s->type("echo \"at=$(pwd) pwd=$PWD\"\n");
  const std::string at = "at=" + work.string() + " pwd=" + work.string();
  ASSERT_TRUE(s->waitForText(at)) << s->text();
  ASSERT_TRUE(s->waitStable());
  // The first pop-up creates the tables there.
  ASSERT_TRUE(s->press("Alt+Tab"));
  ASSERT_TRUE(s->waitForText("First run")) << s->text();
  ASSERT_TRUE(s->waitStable());
  EXPECT_TRUE(HasTables(data));
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForText(at)) << s->text();
  s->type("exit\n");
  auto ended = s->waitExit();
  ASSERT_TRUE(ended.has_value());
  EXPECT_TRUE(NothingIn(work));
}

TEST_F(DataDirectoryE2e, CalvsetLooksForThePlannerInTheDirectoryNamed) {
  CALVORA_E2E_PROGRAM_OR_SKIP(calvset, "calvset");
  // Not a planner: found there first, it is refused for its missing block.
  std::ofstream(data / "calvora") << "no configuration block here";
  const std::string path = "PATH=/usr/bin:/bin ";
  const CommandRun named = RunIn(work, path + "'" + calvset + "' --data '" + data.string() + "'");
  EXPECT_EQ(named.code, 1);
  EXPECT_NE(named.out.find("ID string (Printer Codes   ) not found"), std::string::npos) << named.out;
  const CommandRun env = RunIn(work, path + "CALVORA_DATA='" + data.string() + "' '" + calvset + "'");
  EXPECT_NE(env.out.find("ID string"), std::string::npos) << env.out;
  const CommandRun none = RunIn(work, path + "'" + calvset + "'");
  EXPECT_NE(none.out.find("calvora not found"), std::string::npos) << none.out;
}

}  // namespace
}  // namespace calvora::e2e
