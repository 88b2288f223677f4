/*
 * Runs the personal copy functions against a small file tree in a temporary directory: a program
 * in usr/bin, a home directory and a directory of package lists. The fixture points HOME at that
 * tree before each test and puts the old value back afterwards, because the tested code reads HOME
 * from the process environment. The tests go from finding the owning package, through permissions
 * and copying, to the texts shown to the user.
 */
#include "setup/personal_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/temp_dir.h"

namespace calvora::setup {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PersonalCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    // An empty `old_home_` stands for "there was no HOME", and TearDown then removes the variable
    // instead of restoring it.
    if (home) old_home_ = home;
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "usr/bin");
    fs::create_directories(dir_ / "info");
    // The length of 10 is given because the text holds a zero byte: built from the literal alone,
    // the string would end after "MZ". The comparison of copy and original thus covers binary
    // content too.
    std::ofstream(dir_ / "usr/bin/calvora", std::ios::binary) << std::string("MZ\0planner", 10);
    ::chmod((dir_ / "usr/bin/calvora").c_str(), 0755);
  }
  void TearDown() override {
    if (old_home_.empty()) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", old_home_.c_str(), 1);
    }
  }
  // A dpkg file list naming `paths`.
  void List(const std::string& package, const std::string& paths) {
    std::ofstream(dir_ / ("info/" + package + ".list")) << paths;
  }
  TempDir dir_;
  std::string old_home_;
};

TEST_F(PersonalCopyTest, APackagesFileIsFoundInItsFileList) {
  const std::string program = dir_ / "usr/bin/calvora";
  // None of these lines equals the program's full path, which starts with the temporary directory,
  // so the list must not claim it.
  List("other", "/.\n/usr\n/usr/bin/calvoraX\n");
  EXPECT_EQ(PackageOf(program, dir_ / "info"), "");
  EXPECT_EQ(CopyReasonOf(program, dir_ / "info").kind, CopyReason::None);
  // The file becomes "calvora:amd64.list". Its stem is "calvora:amd64", and the part from the
  // colon on must be gone from the answer.
  List("calvora:amd64", "/.\n" + fs::path(program).parent_path().string() + "\n" + program + "\n");
  EXPECT_EQ(PackageOf(program, dir_ / "info"), "calvora");
  const CopyReason r = CopyReasonOf(program, dir_ / "info");
  EXPECT_EQ(r.kind, CopyReason::Packaged);
  EXPECT_EQ(r.package, "calvora");
  // Through a symbolic link too (its real path is listed).
  fs::create_symlink(program, dir_ / "link");
  EXPECT_EQ(PackageOf(dir_ / "link", dir_ / "info"), "calvora");
  // The system's own lists: this is no package's file.
  EXPECT_EQ(PackageOf(program), "");
}

TEST_F(PersonalCopyTest, AFileTheUserMayNotReplaceIsNotWritable) {
  // Root passes the access() check for writing whatever the mode bits say, so neither expectation
  // below could hold.
  if (::geteuid() == 0) GTEST_SKIP() << "root may replace any file";
  const std::string program = dir_ / "usr/bin/calvora";
  ::chmod((dir_ / "usr/bin").c_str(), 0555);
  // The file itself is still writable here; the directory's mode alone has to give the answer.
  EXPECT_EQ(CopyReasonOf(program, dir_ / "info").kind, CopyReason::NotWritable);
  ::chmod((dir_ / "usr/bin").c_str(), 0755);
  ::chmod(program.c_str(), 0555);
  // Now the other way round: the directory is writable again and only the file is not.
  EXPECT_EQ(CopyReasonOf(program, dir_ / "info").kind, CopyReason::NotWritable);
}

TEST_F(PersonalCopyTest, TheCopyIsMadeWithItsDirectoryAndRunnable) {
  const std::string program = dir_ / "usr/bin/calvora";
  const std::string bin = PersonalBinDirectory();
  EXPECT_EQ(bin, dir_ / "home/.local/bin");
  ASSERT_EQ(MakePersonalCopy(program, bin), "");
  const std::string copy = bin + "/calvora";
  // Compares every byte, including those after the embedded zero.
  EXPECT_EQ(Slurp(copy), Slurp(program));
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  // The original has 0755, and (0755 & 0755) | 0700 is 0755 again.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(bin), fs::directory_iterator()), 1);
  // The copy is never made over the program itself.
  EXPECT_NE(MakePersonalCopy(copy, bin), "");
  EXPECT_EQ(Slurp(copy), Slurp(program));
  // A directory that cannot be made is said.
  std::ofstream(dir_ / "home/file") << "x";
  // "home/file" is a regular file, so no directory can be created beneath it.
  EXPECT_NE(MakePersonalCopy(program, dir_ / "home/file/bin").find("cannot be made"), std::string::npos);
}

TEST_F(PersonalCopyTest, ThePathVerdictSaysWhatTheShellStarts) {
  const std::string bin = dir_ / "home/.local/bin";
  const std::string copy = bin + "/calvora";
  const std::string usr = dir_ / "usr/bin";
  ASSERT_EQ(MakePersonalCopy(usr + "/calvora", bin), "");
  struct Case {
    std::string path;
    std::string says;
  };
  // The second case has two empty entries and a trailing slash, which must neither count as
  // directories nor hide the match. In the fourth, /bin is passed over as long as it holds no
  // "calvora", and usr/bin decides although the personal directory is not on the PATH at all.
  const Case cases[] = {
      {bin + ":" + usr + ":/bin", "~/.local/bin comes first on your PATH: \"calvora\" now starts ~/.local/bin/calvora."},
      {"::" + bin + "/", "~/.local/bin comes first"},
      {usr + ":" + bin, usr + " comes before ~/.local/bin on your PATH"},
      {"/bin:" + usr, usr + " comes before"},
      {"/bin", "~/.local/bin is not on your PATH yet"},
      {"", "~/.local/bin is not on your PATH yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // rfind() from position 0 tests for a prefix, so a case may give just the start of the
    // sentence.
    EXPECT_EQ(PathVerdict(copy, bin, c.path).rfind(c.says, 0), 0u) << PathVerdict(copy, bin, c.path);
  }
}

TEST_F(PersonalCopyTest, TheQuestionNamesTheReasonAndTheCopy) {
  const std::string copy = dir_ / "home/.local/bin/calvora";
  // The paths in this test need not exist, since the question is built from its arguments. Only
  // the copy lies under HOME and is shortened to "~"; the program's path is shown in full.
  const std::string packaged =
      CopyQuestion("/usr/bin/calvora", {CopyReason::Packaged, "calvora"}, copy, false);
  EXPECT_NE(packaged.find("/usr/bin/calvora belongs to the package calvora"), std::string::npos);
  EXPECT_NE(packaged.find("Make a personal copy, ~/.local/bin/calvora, and set that up?"), std::string::npos);
  const std::string mine = CopyQuestion("/opt/calvora", {CopyReason::NotWritable, ""}, copy, true);
  EXPECT_NE(mine.find("You may not change /opt/calvora."), std::string::npos);
  EXPECT_NE(mine.find("Set up your personal copy ~/.local/bin/calvora instead?"), std::string::npos);
}

}  // namespace
}  // namespace calvora::setup
