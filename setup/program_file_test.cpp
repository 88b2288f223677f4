/*
 * Checks the program search on real directories and the directory join on plain strings. The
 * fixture builds a tree and moves the process into its cwd/ directory; the search test then adds
 * program files from the last place searched to the first, so a new file has to win over those
 * already there.
 */
#include "setup/program_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/temp_dir.h"
#include "setup/setup_test_support.h"

namespace calvora::setup {
namespace {

// A directory tree: cwd/, own/, a/, b/ (with a trailing-slash entry), and a
// directory named like the program in c/.
class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"cwd", "own", "a", "b", "c", "c/calvora"}) {
      std::filesystem::create_directories(root / d);
    }
    old_ = std::filesystem::current_path();
    // The search tries the plain name first, so a calvora lying where the tests were started would
    // otherwise be found.
    std::filesystem::current_path(root / "cwd");
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  void Program(const std::string& where) { testing::WriteBytes(root / where, {1, 2, 3}); }

  TempDir root;
  std::filesystem::path old_;
};

TEST_F(ProgramFileTest, CurrentDirectoryThenOwnDirectoryThenEachPathEntry) {
  // The empty entries have to be skipped and c/calvora passed over as a directory before a/ and b/
  // get their turn.
  const std::string path = "::" + (root / "c") + ":" + (root / "a") + "::" + (root / "b") + "/";
  EXPECT_EQ(FindProgramFile("calvora", root / "own", path), "");
  Program("b/calvora");
  EXPECT_EQ(FindProgramFile("calvora", root / "own", path), root / "b/calvora");
  Program("a/calvora");
  EXPECT_EQ(FindProgramFile("calvora", root / "own", path), root / "a/calvora");
  Program("own/calvora");
  EXPECT_EQ(FindProgramFile("calvora", root / "own", path), root / "own/calvora");
  // An empty own directory drops that step, so a/ wins although own/calvora exists.
  EXPECT_EQ(FindProgramFile("calvora", "", path), root / "a/calvora");
  Program("cwd/calvora");
  EXPECT_EQ(FindProgramFile("calvora", root / "own", path), "calvora");
}

TEST(JoinDirectory, PutsOneSlashBetween) {
  EXPECT_EQ(JoinDirectory("/usr/bin", "calvora"), "/usr/bin/calvora");
  EXPECT_EQ(JoinDirectory("/usr/bin/", "calvora"), "/usr/bin/calvora");
  EXPECT_EQ(JoinDirectory("/", "calvora"), "/calvora");
}

}  // namespace
}  // namespace calvora::setup
