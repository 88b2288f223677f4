/*
 * Runs the change-directory dialog on real directories inside a temporary one, with the process's
 * working directory moved to "work". Keys are queued before the dialog is run, and queued calls
 * look at it between them, so a test can tell the directory shown from the one in force. The
 * working directory belongs to the whole process, so these tests cannot share a process with
 * others running at the same time.
 */
#include "tui/std_chdir_dialog.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/temp_dir.h"
#include "platform/terminal/key_codes.h"
#include "tui/framework_kinds.h"
#include "tui/input_line.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {
namespace fs = std::filesystem;

class ChDirTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    saved = fs::current_path();
    dir = tmp.path();
    // beta is made before alpha, though the tree is expected in name order. The hidden directory
    // and the file below must not be listed.
    for (const char* d : {"work/beta", "work/alpha", "work/.hidden", "work/alpha/deep", "other"}) {
      fs::create_directories(dir / d);
    }
    std::ofstream(dir / "work/file.txt") << "x";
    // The working directory is reported with links resolved, so dir must be resolved too or the
    // path comparisons could fail.
    dir = fs::canonical(dir);
    fs::current_path(dir / "work");
  }
  void TearDown() override {
    // Leaves the temporary directory before tmp is destroyed.
    fs::current_path(saved);
    TuiTest::TearDown();
  }
  std::vector<std::string> Tree(const DirListBox& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.range; ++i) out.push_back(l.getText(i, 80));
    return out;
  }
  // Runs d modally with the scripted keys; returns the ending command.
  uint16_t Run(ChDirDialog& d) { return app->desktop->execView(&d); }

  fs::path saved;
  TempDir tmp;
  fs::path dir;
};

TEST_F(ChDirTest, TreeShowsTheParentsTheDirectoryAndItsSubDirectories) {
  int current = -1;
  auto tree = BuildDirTree((dir / "work").string(), &current);
  std::vector<std::string> texts;
  for (int i = 0; i < tree->count(); ++i) texts.push_back(tree->entry(i)->displayText);
  // Counts the parts of dir below the root. For /a/b depth is 2: the tree is "/", a, b, work,
  // alpha, beta, which makes 6 entries with work at index 3.
  size_t depth = 0;
  for (const auto& part : dir.relative_path()) depth += part.empty() ? 0 : 1;
  ASSERT_EQ(texts.size(), depth + 2 + 2);  // root, dir's parts, work, alpha and beta
  EXPECT_EQ(texts[0], "/");
  EXPECT_EQ(current, static_cast<int>(depth + 1));
  // Each level is indented two columns more, and sub-directories sit one level below work. The
  // corner \xC0 marks the last entry of a level, \xC3 one with another below it.
  std::string indent(2 * (depth + 1), ' ');
  EXPECT_EQ(texts[current], std::string(2 * depth, ' ') +
                                "\xC0\xC4"
                                "work");
  EXPECT_EQ(texts[current + 1], indent +
                                    "\xC3\xC4"
                                    "alpha");
  EXPECT_EQ(texts[current + 2], indent +
                                    "\xC0\xC4"
                                    "beta");
  EXPECT_EQ(tree->entry(current + 2)->directory, (dir / "work/beta").string());
  EXPECT_EQ(tree->entry(current - 1)->directory, dir.string());
}

TEST_F(ChDirTest, OkChangesTheWorkingDirectoryToTheChosenOne) {
  ChDirDialog d(Point(2, 1));
  EXPECT_EQ(d.dirInput->data, (dir / "work").string());
  EXPECT_EQ(d.dirList->focusedEntry()->directory, (dir / "work").string());
  screen.pushKey(kbTab);    // history button is skipped: to the tree
  screen.pushKey(kbDown);   // alpha
  screen.pushKey(kbEnter);  // shown, not yet current
  // Checked before OK is pressed: the tree has moved to alpha while the process is still in work.
  screen.pushCall([&] {
    EXPECT_EQ(d.dirList->directory, (dir / "work/alpha").string());
    EXPECT_EQ(fs::current_path(), dir / "work");
  });
  screen.pushKey(kbAltK);
  EXPECT_EQ(Run(d), cmOK);
  EXPECT_EQ(fs::current_path(), dir / "work/alpha");
}

TEST_F(ChDirTest, ATypedNameIsTakenRelativeToTheShownDirectory) {
  ChDirDialog d(Point(2, 1));
  screen.pushText("../other");
  screen.pushKey(kbAltC);  // Chdir: shows it
  screen.pushCall([&] {
    EXPECT_EQ(d.dirList->directory, (dir / "other").string());
    EXPECT_EQ(d.dirInput->data, (dir / "other").string());
  });
  screen.pushKey(kbAltR);  // Revert: back to where we were
  screen.pushCall([&] { EXPECT_EQ(d.dirList->directory, (dir / "work").string()); });
  screen.pushKey(kbAltN);
  // Exists only below work, so this also shows that Revert reset the base for typed names. OK
  // takes the name straight from the line, without Chdir first.
  screen.pushText("alpha/deep");
  screen.pushKey(kbAltK);
  EXPECT_EQ(Run(d), cmOK);
  EXPECT_EQ(fs::current_path(), dir / "work/alpha/deep");
}

TEST_F(ChDirTest, ANameThatIsNoDirectoryIsRefusedWithAMessage) {
  // A plain file, a name that does not exist and an empty line are all refused.
  for (const char* name : {"file.txt", "missing", ""}) {
    SCOPED_TRACE(name);
    ChDirDialog d(Point(2, 1));
    d.dirInput->setText(name);
    bool told = false;
    screen.pushKey(kbAltK);
    screen.pushCall([&] {
      app->flush();
      told = screen.find("Invalid directory");
    });
    screen.pushKey(kbEnter);  // closes the message
    // The dialog must still be open to take this key; the cmCancel result shows that OK did not
    // end it.
    screen.pushKey(kbEsc);
    EXPECT_EQ(Run(d), cmCancel);
    EXPECT_TRUE(told);
    EXPECT_EQ(fs::current_path(), dir / "work");
  }
}

TEST_F(ChDirTest, APathLongerThanTheLineStillMeansTheShownDirectory) {
  // Over 300 characters in all, more than the line holds, while each name stays within the usual
  // limit of 255 bytes. The cut text names no real directory, so an unedited line has to stand for
  // the shown one.
  fs::path deep = dir / std::string(100, 'd') / std::string(100, 'e') / std::string(100, 'f');
  fs::create_directories(deep);
  fs::current_path(deep);
  ChDirDialog d(Point(2, 1));
  ASSERT_LT(d.dirInput->data.size(), deep.string().size());
  EXPECT_EQ(d.typedDirectory(), deep.string());
  screen.pushKey(kbAltK);
  EXPECT_EQ(Run(d), cmOK);
  EXPECT_EQ(fs::current_path(), deep);
}

TEST_F(ChDirTest, LoadingShowsTheWorkingDirectoryNotTheStoredOne) {
  StreamRegistry reg;
  RegisterFrameworkKinds(reg);
  ChDirDialog d(Point(2, 1));
  // Three directories are in play: work when the dialog is made, other when it is stored and beta
  // when it is loaded. Only beta may appear afterwards, also as Revert's target.
  d.showDirectory((dir / "other").string());
  MemoryStream m;
  ObjStream out(m, reg);
  out.writeObject<View>(&d);
  ASSERT_TRUE(out.ok());
  fs::current_path(dir / "work/beta");
  MemoryStream in(m.takeBytes());
  ObjStream s(in, reg);
  auto back = s.readObject<View>();
  auto* loaded = dynamic_cast<ChDirDialog*>(back.get());
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->dirList, nullptr);
  EXPECT_EQ(loaded->dirList->directory, (dir / "work/beta").string());
  EXPECT_EQ(loaded->startDirectory, (dir / "work/beta").string());
  EXPECT_EQ(loaded->dirInput->data, (dir / "work/beta").string());
}

}  // namespace
}  // namespace calvora::tui
