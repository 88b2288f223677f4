/*
 * Checks how the data directory is picked, tested and entered, from the argument list to the one
 * line a user sees. The first test works on argument vectors alone. The others share a fixture,
 * because they change the working directory and the environment, which belong to the whole process
 * and would leak into later tests. They call the choosing, entering and returning steps separately
 * first, then drive them together through UseDataDirectory, comparing exit codes and message text.
 */
#include "platform/data_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/temp_dir.h"

namespace calvora {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(DataOption, TakenOutOfTheArguments) {
  struct Case {
    Args in, left;
    bool given;
    std::string dir;
    // Only whether a message was set; the table does not pin its wording.
    bool error;
  };
  const Case cases[] = {
      {{"/X"}, {"/X"}, false, "", false},
      {{"--data", "/tmp/a", "/X"}, {"/X"}, true, "/tmp/a", false},
      {{"/R", "--data=rel/dir"}, {"/R"}, true, "rel/dir", false},
      {{"check", "--data", "d", "NAMES"}, {"check", "NAMES"}, true, "d", false},
      // Only the first is taken; the second is left for the usage check.
      {{"--data", "a", "--data", "b"}, {"--data", "b"}, true, "a", false},
      {{"/X", "--data"}, {"/X"}, true, "", true},
      {{"--data="}, {}, true, "", true},
      {{"--data", ""}, {}, true, "", true},
      // Nothing after "--" is an option.
      {{"import", "--", "--data", "x"}, {"import", "--", "--data", "x"}, false, "", false},
      {{"--database"}, {"--database"}, false, "", false},
  };
  for (const Case& c : cases) {
    // A copy, since TakeDataOption edits its argument and the trace below prints the original
    // input.
    Args args = c.in;
    const DataOption o = TakeDataOption(args);
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(args, c.left);
    EXPECT_EQ(o.given, c.given);
    EXPECT_EQ(o.dir, c.dir);
    EXPECT_EQ(!o.error.empty(), c.error);
  }
}

class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    const char* env = std::getenv(kDataEnvironment);
    // Copied before the unsetenv below, which may invalidate getenv's pointer. The flag that
    // follows keeps "unset" apart from "set but empty", so TearDown can restore either.
    if (env) old_env_ = env;
    had_env_ = env != nullptr;
    ::unsetenv(kDataEnvironment);
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the process has left dir_ by the time
    // its destructor runs.
    fs::current_path(old_);
    if (had_env_) {
      ::setenv(kDataEnvironment, old_env_.c_str(), 1);
    } else {
      ::unsetenv(kDataEnvironment);
    }
  }
  TempDir dir_;
  fs::path old_;
  std::string old_env_;
  bool had_env_ = false;
};

TEST_F(DataDirectoryTest, TheOptionWinsOverTheEnvironment) {
  EXPECT_EQ(ChosenDataDirectory({}), "");
  ::setenv(kDataEnvironment, "/from/env", 1);
  EXPECT_EQ(ChosenDataDirectory({}), "/from/env");
  EXPECT_EQ(ChosenDataDirectory({true, "/from/option", ""}), "/from/option");
  ::setenv(kDataEnvironment, "", 1);
  EXPECT_EQ(ChosenDataDirectory({}), "");
}

TEST_F(DataDirectoryTest, EnteredAndLeftForAChild) {
  const std::string start = fs::current_path().string();
  // ASSERT, not EXPECT: the checks below mean nothing unless the directory was entered.
  ASSERT_EQ(EnterDataDirectory(dir_.path(), DataNeed::Tables), "");
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()));
  EXPECT_STREQ(std::getenv("PWD"), dir_.path().c_str());
  EXPECT_EQ(StartDirectory(), start);
  // The probe file is gone again: nothing is left in the directory.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
  ReturnToStartDirectory();
  EXPECT_EQ(fs::current_path().string(), start);
  EXPECT_STREQ(std::getenv("PWD"), start.c_str());
}

TEST_F(DataDirectoryTest, TheCurrentDirectoryIsCheckedToo) {
  fs::current_path(dir_.path());
  EXPECT_EQ(EnterDataDirectory("", DataNeed::Tables), "");
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()));
  // Entered directly, so the check of "" meets a directory that refuses new files, even for root.
  // The message must give its real name, not an empty one.
  fs::current_path("/proc");
  EXPECT_NE(EnterDataDirectory("", DataNeed::Tables).find("\"/proc\" (the current directory)"),
            std::string::npos);
}

TEST_F(DataDirectoryTest, AnUnfitDirectoryIsRefusedAndNotEntered) {
  // The temporary stream closes at the end of this statement, so the file exists before any case
  // runs.
  std::ofstream(dir_ / "file") << "x";
  struct Case {
    std::string dir;
    DataNeed need;
    std::string reason;  // "" when it serves
  };
  const Case cases[] = {
      {dir_ / "missing", DataNeed::Tables, "no such directory"},
      {dir_ / "missing", DataNeed::Read, "no such directory"},
      {dir_ / "file", DataNeed::Tables, "not a directory"},
      {dir_ / "file/below", DataNeed::Read, "cannot be reached"},
      // A directory that takes no new files: the tables cannot be created
      // there, though what is there can be read.
      {"/proc", DataNeed::Tables, "no file can be created there"},
      {"/proc", DataNeed::Read, ""},
  };
  const fs::path here = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const std::string why = EnterDataDirectory(c.dir, c.need);
    // A case that serves has moved the process; going back lets the next refusal be compared with
    // `here`.
    if (c.reason.empty()) {
      EXPECT_EQ(why, "");
      fs::current_path(here);
      continue;
    }
    // rfind from position 0 matches only at the start, so this is a prefix test: text after the
    // reason is left open.
    EXPECT_EQ(why.rfind("data directory \"" + c.dir + "\": " + c.reason, 0), 0u) << why;
    EXPECT_EQ(fs::current_path(), here);
  }
}

TEST_F(DataDirectoryTest, AReadOnlyDirectoryServesOnlyForReading) {
  // Root bypasses permission bits, so mode 0555 would not cause the refusal expected here.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any directory";
  const std::string ro = dir_ / "ro";
  fs::create_directory(ro);
  ::chmod(ro.c_str(), 0555);
  EXPECT_EQ(EnterDataDirectory(ro, DataNeed::Tables),
            "data directory \"" + ro + "\": not writable, the tables cannot be kept there");
  EXPECT_EQ(EnterDataDirectory(ro, DataNeed::Read), "");
  ::chmod(ro.c_str(), 0755);
}

TEST_F(DataDirectoryTest, OneLineNamesTheDirectory) {
  std::ostringstream err;
  const std::string missing = dir_ / "gone";
  EXPECT_EQ(UseDataDirectory("calvora", {true, missing, ""}, DataNeed::Tables, 1, err), 1);
  EXPECT_EQ(err.str(), "calvora: data directory \"" + missing +
                           "\": no such directory (--data DIR or CALVORA_DATA names another)\n");
  err.str("");
  ::setenv(kDataEnvironment, missing.c_str(), 1);
  // No option this time, so the missing directory comes from the environment. The code 2 differs
  // from the 1 above, showing that the caller's value is returned.
  EXPECT_EQ(UseDataDirectory("calvdb", {}, DataNeed::Read, 2, err), 2);
  EXPECT_NE(err.str().find(missing), std::string::npos);
  err.str("");
  // The environment still names the missing directory; the exact text below shows that a missing
  // value is reported alone, with no fallback to it.
  EXPECT_EQ(UseDataDirectory("calvset", {true, "", "--data needs a directory (--data DIR)"},
                             DataNeed::Read, 1, err),
            1);
  EXPECT_EQ(err.str(), "calvset: --data needs a directory (--data DIR)\n");
  err.str("");
  // Success returns 0, not the refusal code 1, although the environment still names a missing
  // directory: the option wins here too.
  EXPECT_EQ(UseDataDirectory("calvora", {true, dir_.path(), ""}, DataNeed::Tables, 1, err), 0);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace calvora
