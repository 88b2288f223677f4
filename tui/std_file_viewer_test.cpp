/*
 * Tests the line splitter on its own, then the viewer inside a FileWindow on a simulated screen.
 * The fixture writes a file of 61 lines, one of them very long, so that both directions can
 * scroll. open() puts the window on the desktop, and each pump() handles the keys queued before
 * it.
 */
#include "tui/std_file_viewer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_file.h"
#include "platform/temp_dir.h"
#include "platform/terminal/key_codes.h"
#include "tui/scroll_bar.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

TEST(FileViewerLines, SplitsExpandsTabsAndDropsCr) {
  std::vector<std::string> lines;
  // "a" is padded with 7 blanks and "ab" with 6, so both tabs end at column 8. The lone CR LF
  // gives an empty line.
  EXPECT_TRUE(SplitViewerLines("a\tb\r\n\r\nab\tc\x01\xB3\nno end", &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"a       b", "", "ab      c\x01\xB3", "no end"}));
  EXPECT_TRUE(SplitViewerLines("", &lines));
  EXPECT_TRUE(lines.empty());
  std::string many(kMaxViewerLines + 1, '\n');
  EXPECT_FALSE(SplitViewerLines(many, &lines));
  EXPECT_EQ(lines.size(), kMaxViewerLines);
}

class FileViewerTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    dir = tmp.path();
    std::ofstream out(dir / "text.txt", std::ios::binary);
    for (int i = 1; i <= 60; ++i) {
      out << "line " << i << (i == 30 ? std::string(100, '-') + "END" : "") << "\n";
    }
    out << "box \xC9\xCD\xBB\n";
  }
  FileViewer* open(const std::string& name) {
    auto w = std::make_unique<FileWindow>((dir / name).string(), Rect(0, 0, 40, 12));
    // Taken before the window is moved into the desktop, which owns it from then on.
    FileViewer* v = w->viewer;
    app->desktop->insert(std::move(w));
    app->flush();
    return v;
  }
  TempDir tmp;
  std::filesystem::path dir;
};

TEST_F(FileViewerTest, ScrollsBothWays) {
  FileViewer* v = open("text.txt");
  EXPECT_TRUE(v->valid(cmValid));
  EXPECT_EQ(v->lines.size(), 61u);
  EXPECT_TRUE(screen.find("line 1 "));
  EXPECT_EQ(static_cast<Window*>(v->owner)->title, (dir / "text.txt").string());
  screen.pushKey(kbCtrlPgDn);
  pump();
  EXPECT_TRUE(screen.find("box \xC9\xCD\xBB"));  // CP437 bytes as they are
  EXPECT_FALSE(screen.find("line 1 "));
  screen.pushKey(kbCtrlPgUp);
  for (int i = 0; i < 25; ++i) screen.pushKey(kbDown);
  pump();
  EXPECT_EQ(v->delta.y, 25);
  EXPECT_TRUE(screen.find("line 30-"));
  // The frame leaves 38 columns, so the limit is 110 - 38 = 72 and 80 steps run into it.
  for (int i = 0; i < 80; ++i) screen.pushKey(kbRight);
  pump();
  EXPECT_TRUE(screen.find("-END"));
  EXPECT_EQ(v->delta.x, v->widest - v->size.x);  // no further than the widest line
  screen.pushKey(kbHome);
  pump();
  EXPECT_EQ(v->delta.x, 0);
  ASSERT_NE(v->vScrollBar, nullptr);
  EXPECT_EQ(v->vScrollBar->value, 25);
}

TEST_F(FileViewerTest, AFileThatCannotBeReadIsNotValid) {
  FileViewer* v = open("missing.txt");
  EXPECT_FALSE(v->valid(cmValid));
  EXPECT_EQ(v->loadError, kDosFileNotFound);
  EXPECT_TRUE(v->lines.empty());
  // The window is asked here, so the viewer's refusal has to reach it through its owner.
  EXPECT_FALSE(app->validView(v->owner));
}

}  // namespace
}  // namespace calvora::tui
