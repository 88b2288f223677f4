// calvset and a planner the user may not change: it offers a personal copy
// in ~/.local/bin, makes it on Yes, says what PATH then starts, and sets the
// copy up; on No it goes on with the program found, which it cannot open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "bin" (the planner and its data files, not the user's to change), the
// user's "home" and an empty "work" to start in. As root the setup runs as
// nobody (setpriv), for whom "bin" is read-only; otherwise "bin" is made so.
class PersonalCopyE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(setup, "calvset");
    CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
    calvset_ = setup;
    if (::geteuid() == 0 && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is missing";
    ::chmod(root.path().c_str(), 0755);
    for (const fs::path& d : {bin, home, work}) fs::create_directories(d);
    const fs::path from = fs::path(planner).parent_path();
    fs::copy_file(planner, bin / "calvora");
    for (const char* f : {"CALVORA.REZ", "CALVORA.HLP"}) fs::copy_file(from / f, bin / f);
    // The setup's resources and the planner's also in the directory it starts
    // in, where it looks first: the build tree beside it may be closed to
    // nobody (a checkout in a 0700 directory), and it goes on with the copy,
    // beside which they are not.
    fs::copy_file(fs::path(setup).parent_path() / "CALVSET.REZ", work / "CALVSET.REZ");
    for (const char* f : {"CALVORA.REZ", "CALVORA.HLP"}) fs::copy_file(from / f, work / f);
    original_ = FileText(bin / "calvora");
    if (::geteuid() == 0) {
      for (const fs::path& d : {home, work}) ASSERT_EQ(::chown(d.c_str(), kNobody, kNobody), 0);
    } else {
      ::chmod(bin.c_str(), 0555);
    }
  }
  void TearDown() override {
    if (s && s->running()) s->kill(SIGKILL);
    ::chmod(bin.c_str(), 0755);
  }
  void Start() {
    SessionOptions o;
    o.cwd = work;
    o.env = {"NO_COLOR=1", "CALVORA_DATA", "HOME=" + home.string(),
             "PATH=" + bin.string() + ":/usr/bin:/bin"};
    std::vector<std::string> args;
    std::string program = calvset_;
    if (::geteuid() == 0) {
      program = "/usr/bin/setpriv";
      args = {"--reuid=65534", "--regid=65534", "--clear-groups", calvset_};
    }
    std::string error;
    s = std::make_unique<PtySession>();
    ASSERT_TRUE(s->start(program, args, o, &error)) << error;
  }
  bool Shows(const std::string& text) { return s->waitForText(text) && s->waitStable(); }

  TempDir root;
  fs::path bin = fs::path(root.path()) / "bin";
  fs::path home = fs::path(root.path()) / "home";
  fs::path work = fs::path(root.path()) / "work";
  std::string calvset_, original_;
  std::unique_ptr<PtySession> s;
};

TEST_F(PersonalCopyE2e, YesMakesTheCopySaysWhatPathStartsAndSetsItUp) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Shows("You may not change " + (bin / "calvora").string())) << s->text();
  ASSERT_TRUE(Shows("Make a personal copy, ~/.local/bin/calvora, and set that up?")) << s->text();
  ASSERT_TRUE(s->press("Enter"));  // Yes
  const fs::path copy = home / ".local/bin/calvora";
  ASSERT_TRUE(Shows(" Information ")) << s->text();
  ASSERT_TRUE(Shows("Made ")) << s->text();
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(Shows("F2 Write")) << s->text();
  ASSERT_TRUE(s->press("F2"));
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+X"));
  auto ended = s->waitExit();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->code, 0);
  // The setup went into the copy; the program found is as it was.
  EXPECT_EQ(FileText(copy), original_);
  EXPECT_EQ(FileText(bin / "calvora"), original_);
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Said again on the terminal once the screen is gone (the lines wrap).
  std::string said = s->text();
  std::erase(said, '\n');
  EXPECT_NE(said.find("calvset: Made " + copy.string() + ". " + bin.string() +
                      " comes before ~/.local/bin on your PATH"),
            std::string::npos)
      << said;

  // The next start finds the copy there and offers to set it up again.
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Shows("Set up your personal copy ~/.local/bin/calvora instead?")) << s->text();
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(Shows("Setting up ")) << s->text();
}

TEST_F(PersonalCopyE2e, NoGoesOnWithTheProgramFoundAndSaysWhyItCannot) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Shows("Make a personal copy")) << s->text();
  ASSERT_TRUE(s->press("N"));
  auto ended = s->waitExit();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->code, 1);
  EXPECT_NE(s->text().find("Unable to open " + (bin / "calvora").string()), std::string::npos) << s->text();
  EXPECT_FALSE(fs::exists(home / ".local"));
}

}  // namespace
}  // namespace calvora::e2e
