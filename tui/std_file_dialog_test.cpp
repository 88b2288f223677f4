/*
 * Drives the file dialog over a small directory tree made anew for each test. Some tests read the
 * list right after construction or loading; the others queue keys and calls first, and
 * executeDialog() then takes them in order, so a queued check sees the dialog as the earlier keys
 * left it. Each queue ends with a key that closes the dialog.
 */
#include "tui/std_file_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/temp_dir.h"
#include "platform/terminal/key_codes.h"
#include "tui/framework_kinds.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

class FileDialogTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    dir = tmp.path();
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::create_directories(dir / "Docs");
    // The directories must exist by now, since ofstream does not create "sub" for "sub/inner.txt".
    // Each file holds 5 bytes, the size looked for in the information pane.
    for (const char* n : {"b.txt", "a.txt", "notes.md", ".hidden", "sub/inner.txt"}) {
      std::ofstream(dir / n) << "12345";
    }
  }
  std::vector<std::string> Listed(const FileDialog& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.fileList->range; ++i) out.push_back(d.fileList->getText(i, 40));
    return out;
  }
  TempDir tmp;
  std::filesystem::path dir;
};

TEST_F(FileDialogTest, ListsDirectoriesThenMatchingFiles) {
  FileDialog d(Point(2, 1), "*.txt", "Open", dir.string());
  EXPECT_EQ(Listed(d), (std::vector<std::string>{"../", "Docs/", "sub/", "a.txt", "b.txt"}));
  FileDialog all(Point(2, 1), "*.*", "Open", dir.string());
  // Three directory entries ("../", "Docs/", "sub/") and three files (a.txt, b.txt, notes.md) make
  // 6.
  EXPECT_EQ(Listed(all).size(), 6u);  // .hidden is not listed
  // ".." carries its directory's time, as every other entry does.
  struct stat parent {};
  ASSERT_EQ(::stat(dir.parent_path().c_str(), &parent), 0);
  EXPECT_EQ(d.fileList->files->entry(0)->mtime, parent.st_mtime)
      << d.fileList->files->entry(0)->name << " " << dir;
}

TEST_F(FileDialogTest, ChoosingAFileEndsWithItsName) {
  FileDialog d(Point(2, 1), "*.txt", "Open", dir.string());
  std::vector<uint8_t> rec(d.dataSize());
  screen.pushKey(kbTab);  // to the list
  // Focus starts on item 0, "../", so four steps down reach item 4, "b.txt".
  for (int i = 0; i < 4; ++i) screen.pushKey(kbDown);
  screen.pushCall([&] {
    EXPECT_TRUE(screen.find("b.txt"));
    EXPECT_TRUE(screen.find("5  "));  // the size in the information pane
  });
  screen.pushKey(kbEnter);
  EXPECT_EQ(app->executeDialog(&d, rec.data()), cmOK);
  EXPECT_EQ(d.fileName(), (dir / "b.txt").string());
  std::string got(reinterpret_cast<char*>(rec.data() + 1), rec[0]);
  // The record may hold a path relative to the current directory, so it is made absolute and its
  // ".." parts are folded before comparing.
  EXPECT_EQ(std::filesystem::absolute(got).lexically_normal(), dir / "b.txt");
}

TEST_F(FileDialogTest, DirectoriesAndWildcardsFromTheNameLine) {
  FileDialog d(Point(2, 1), "*.txt", "Open", dir.string());
  screen.pushKey(kbCtrlY);
  screen.pushText("sub");
  screen.pushKey(kbEnter);  // into "sub"
  screen.pushCall([&] { EXPECT_EQ(d.directory, (dir / "sub").string()); });
  screen.pushCall([&] { EXPECT_EQ(Listed(d), (std::vector<std::string>{"../", "inner.txt"})); });
  screen.pushKey(kbCtrlY);
  // The path is taken from the directory now shown, "sub", so ".." leads back to dir and "*.md" is
  // left as the wildcard.
  screen.pushText("../*.md");
  screen.pushKey(kbEnter);  // a new wildcard, one level up
  screen.pushCall([&] {
    EXPECT_EQ(d.directory, dir.string());
    EXPECT_EQ(d.wildcard, "*.md");
    EXPECT_EQ(Listed(d).back(), "notes.md");
  });
  screen.pushKey(kbEsc);
  EXPECT_EQ(app->executeDialog(&d), cmCancel);
}

TEST_F(FileDialogTest, EnterOnADirectoryInTheListGoesIntoIt) {
  FileDialog d(Point(2, 1), "*.txt", "Open", dir.string());
  screen.pushKey(kbTab);
  screen.pushKey(kbDown);
  screen.pushKey(kbDown);  // "sub/"
  screen.pushKey(kbEnter);
  screen.pushCall([&] { EXPECT_EQ(d.directory, (dir / "sub").string()); });
  // Entering a directory loads a new list with item 0 focused, which is "../", so Enter alone goes
  // back up.
  screen.pushKey(kbEnter);  // ".." is focused now: back up
  screen.pushCall([&] { EXPECT_EQ(d.directory, dir.string()); });
  screen.pushKey(kbEsc);
  EXPECT_EQ(app->executeDialog(&d), cmCancel);
}

TEST_F(FileDialogTest, AStoredDialogListsTheDirectoryItIsUsedIn) {
  StreamRegistry r;
  RegisterFrameworkKinds(r);
  FileDialog d(Point(2, 1), "*.txt", "Open");  // made in one directory...
  MemoryStream m;
  ObjStream out(m, r);
  out.writeObject<View>(&d);
  auto old = std::filesystem::current_path();
  // Loading reads the directory, so the current one has to change before readObjectAs() runs.
  std::filesystem::current_path(dir);  // ...used in another
  m.seek(0);
  ObjStream in(m, r);
  auto back = in.readObjectAs<View, FileDialog>();
  // Restored ahead of the assertions, because a failed ASSERT_TRUE returns at once and would leave
  // later tests in the wrong directory.
  std::filesystem::current_path(old);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->directory, dir.string());
  EXPECT_EQ(Listed(*back).back(), "b.txt");
}

TEST_F(FileDialogTest, AnUnreadableDirectoryListsNothing) {
  // "none" is never created, so reading fails and not even "../" is listed.
  FileDialog d(Point(2, 1), "*", "Open", (dir / "none").string());
  EXPECT_EQ(d.fileList->range, 0);
}

}  // namespace
}  // namespace calvora::tui
