/*
 * Tests the two parts of the start that need no screen: reading the switches and finding the
 * planner with its configuration block. The planner tests build small fake program files in a
 * temporary directory reached through PATH, call LocateTarget and compare its return code, the
 * filled target and the exact text it printed. Because whole outputs are compared, a changed,
 * added or reordered message line fails here.
 */
#include "setup/setup_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "setup/setup_test_support.h"

namespace calvora::setup {
namespace {

using namespace testing;

TEST(ReadSetupArgs, TheFirstOfBVMCFoundDecides) {
  struct Case {
    std::vector<std::string> args;
    ScreenSwitch screen;
  };
  // "-c /m" and "/cv" show that the fixed order B, V, M, C decides and not the order typed. In the
  // last case "b" has no sign, the slash of "x/m" is not at the front, and "/q" holds none of the
  // four letters.
  const Case cases[] = {
      {{}, ScreenSwitch::None},
      {{"/b"}, ScreenSwitch::BlackWhite},
      {{"-c", "/m"}, ScreenSwitch::Monochrome},
      {{"/cv"}, ScreenSwitch::ManyLines},
      {{"-C"}, ScreenSwitch::Colour},
      {{"/mb"}, ScreenSwitch::BlackWhite},
      {{"b", "x/m", "/q"}, ScreenSwitch::None},
  };
  for (const Case& c : cases) {
    const SetupArgs a = ReadSetupArgs(c.args);
    EXPECT_EQ(a.screen, c.screen) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(a.unknown.empty());
  }
  EXPECT_TRUE(ReadSetupArgs({"--help"}).help);
  EXPECT_TRUE(ReadSetupArgs({"--version"}).version);
  // A long option is no switch text: "--colour" holds a C but selects nothing.
  const SetupArgs bad = ReadSetupArgs({"--colour"});
  EXPECT_EQ(bad.unknown, "--colour");
  EXPECT_EQ(bad.screen, ScreenSwitch::None);
}

class LocateTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root / "cwd");
    std::filesystem::create_directories(root / "bin");
    old_ = std::filesystem::current_path();
    // The working directory is an empty one, so no calvora lying where the tests were started can
    // be found in place of the one in "bin".
    std::filesystem::current_path(root / "cwd");
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  int Locate() {
    out.str("");
    // The missing directory at the head of the path shows that the search passes over it and goes
    // on to "bin". The output is emptied first, so a test may call this repeatedly and see only
    // the latest lines.
    return LocateTarget("", "/nonexistent:" + (root / "bin"), file, target, out);
  }

  TempDir root;
  std::filesystem::path old_;
  PatchFile file;
  SetupTarget target;
  std::ostringstream out;
};

TEST_F(LocateTargetTest, FoundOnThePathTheBodyIsReadAndMessagesNameThePath) {
  const std::string path = root / "bin/calvora";
  const std::vector<uint8_t> bytes = FakeProgram(5000, 300);
  WriteBytes(path, bytes);
  ASSERT_EQ(Locate(), 0) << out.str();
  EXPECT_EQ(out.str(), "Locating calvora...\nFinding identification strings...\n");
  EXPECT_EQ(file.name(), path);
  EXPECT_EQ(target.bodyPosition, 5000u + 17);
  // Compares the whole block of 17 + 581 = 598 bytes, the identification text included, with the
  // file from 5000 on.
  EXPECT_TRUE(std::equal(target.block.begin(), target.block.end(), bytes.begin() + 5000));
  EXPECT_EQ(target.config().PrinterName(), "LaserJet II");
}

TEST_F(LocateTargetTest, ACopyLeftByAStoppedCalvsetIsRemovedAndTold) {
  const std::string path = root / "bin/calvora";
  WriteBytes(path, FakeProgram(5000, 300));
  const std::string stale = root / "bin/.calvora.calvset-999999999";  // no such process
  WriteBytes(stale, Filler(10));
  ASSERT_EQ(Locate(), 0) << out.str();
  // The line about the removed copy stands between the other two because the cleaning is done
  // after the planner has opened and before the search.
  EXPECT_EQ(out.str(), "Locating calvora...\nRemoved " + stale +
                           ", left by a calvset stopped while writing\nFinding identification strings...\n");
  EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(LocateTargetTest, EachFailureIsOneLineAndCodeOne) {
  const std::string path = root / "bin/calvora";
  EXPECT_EQ(Locate(), 1);
  EXPECT_EQ(out.str(), "Locating calvora...\ncalvora not found\n");

  // This file opens and can be read but holds no identification text, so the run gets as far as
  // the search.
  WriteBytes(path, Filler(9000));
  EXPECT_EQ(Locate(), 1);
  EXPECT_EQ(out.str(),
            "Locating calvora...\nFinding identification strings...\n"
            "ID string (Printer Codes   ) not found\n");

  std::vector<uint8_t> cut = FakeProgram(100, 0);
  // The text at 100 is still found, but only 300 of the body's 581 bytes follow it, so the failure
  // comes from the read.
  cut.resize(100 + 17 + 300);  // the body ends early
  WriteBytes(path, cut);
  PatchFile again;
  out.str("");
  EXPECT_EQ(LocateTarget("", root / "bin", again, target, out), 1);
  EXPECT_EQ(out.str(),
            "Locating calvora...\nFinding identification strings...\nError reading from " + path + "\n");
}

// As an ordinary user (the superuser may change anything): the program
// found may only be read, so it is refused with a sentence that says what
// to do.
TEST_F(LocateTargetTest, AProgramThatMayNotBeChangedIsRefusedInPlainWords) {
  // The "fast" style forks the child at the statement itself, so it finds the directory and the
  // file made by the fixture.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string path = root / "bin/calvora";
  WriteBytes(path, FakeProgram(10, 10), 0555);
  ::chmod(root.path().c_str(), 0755);
  // The superuser could write to the file in spite of its mode 0555, so the child then changes to
  // an ordinary user; the directory was opened to others above so that this user can reach it.
  const bool asRoot = ::geteuid() == 0;
  const std::string expected = "Locating calvora...\nUnable to open " + path + "\n" + path +
                               " belongs to another user: run calvset as that user, or copy the "
                               "program to a directory of your own and set that copy up.\n";
  // Runs in a child because giving up the superuser's rights cannot be undone and the parent must
  // still clean up. _Exit skips the destructors, so the child does not remove the directory. Code
  // 3 means the user could not be changed, 4 that the result or text was wrong.
  EXPECT_EXIT(
      {
        if (asRoot && ::setuid(65534) != 0) std::_Exit(3);
        std::_Exit(Locate() == 1 && out.str() == expected ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
  ::chmod(root.path().c_str(), 0700);
}

}  // namespace
}  // namespace calvora::setup
