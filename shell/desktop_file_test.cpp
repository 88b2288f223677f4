/*
 * Drives save and restore of the desktop through the application's commands, then checks the
 * file's bytes, the windows that are open afterwards and the box shown for each failure. A test
 * sets up windows, saves, changes the desktop or the file, and restores. Most steps go through one
 * file, kDesktopFileName, so the order of commands and writes in a test matters.
 */
#include "shell/desktop_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/planner_test_support.h"

namespace calvora::shell::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before the caller restores from it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class DesktopFileTest : public PlannerAppTest {
 public:
  void SetUp() override { Start(); }
  // Runs `action` and tells whether a box with `text` was shown.
  bool BoxShown(const std::string& text, const std::function<void()>& action) {
    bool seen = false;
    // Set up before the action runs; `seen` turns true only if the text appears during it.
    ExpectOnScreenThen(text, &seen);
    action();
    return seen;
  }
};

TEST_F(DesktopFileTest, EmptyDesktopIs258Bytes) {
  Command(cmSaveDesktop);
  std::vector<uint8_t> bytes = FileBytes(kDesktopFileName);
  // The colours start at offset 1, after their length byte, and the two zero bytes at 256 and 257
  // end the window list. The assert stops the test before a shorter vector is indexed.
  ASSERT_EQ(bytes.size(), 258u);
  EXPECT_EQ(bytes[0], tui::kAppPaletteSize);
  EXPECT_TRUE(std::equal(app->appPalette().begin(), app->appPalette().end(), bytes.begin() + 1));
  EXPECT_EQ(bytes[256], 0);
  EXPECT_EQ(bytes[257], 0);
}

TEST_F(DesktopFileTest, WindowsAndColoursComeBackAndReReadTheirTables) {
  Command(cmProjectWindow);
  Command(cmToDoWindow);  // in front
  app->appPalette()[5] = 0x5B;
  app->appPalette()[70] = 0x1C;
  Command(cmSaveDesktop);
  // Another session: other colours, another window open.
  app->appPalette()[5] = 0x00;
  app->appPalette()[70] = 0x00;
  // Closing the front window brings the other one forward, so the second call closes that one.
  Windows().front()->close();
  Windows().front()->close();
  // This window is not in the file: a restore that added to the open windows would leave three,
  // not two.
  Command(cmNameWindow);
  Command(cmRestoreDesktop);
  auto w = Windows();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0]->title, kToDoWindowKey);
  EXPECT_EQ(w[1]->title, kProjectWindowKey);
  EXPECT_TRUE(w[0]->getState(tui::sfSelected));
  EXPECT_FALSE(w[1]->getState(tui::sfSelected));
  EXPECT_EQ(w[0]->reloads, 1);
  EXPECT_EQ(w[1]->reloads, 1);
  EXPECT_EQ(app->appPalette()[5], 0x5B);
  EXPECT_EQ(app->appPalette()[70], 0x1C);
  // Behind them, still the background.
  EXPECT_EQ(app->desktop->lastView(), app->desktop->background);
}

TEST_F(DesktopFileTest, MissingFileIsToldAndTheWindowsStay) {
  Command(cmToDoWindow);
  // The open fails before any window is closed, unlike a damaged file, which is found out only
  // while reading.
  EXPECT_TRUE(BoxShown("Could not open desktop file", [&] { Command(cmRestoreDesktop); }));
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(DesktopFileTest, DamagedFilesAreToldAndNeverCrash) {
  Command(cmToDoWindow);
  Command(cmExpenseWindow);
  Command(cmSaveDesktop);
  const std::vector<uint8_t> good = FileBytes(kDesktopFileName);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t windowsLeft;
  };
  std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
  // Both windows are complete and only the end mark is gone, so both are back when the error is
  // told.
  std::vector<uint8_t> noEnd(good.begin(), good.end() - 2);
  std::vector<uint8_t> unknown = good;
  // The first window's kind becomes 0x1234, low byte first, so reading stops before any window is
  // made.
  unknown[256] = 0x34;
  unknown[257] = 0x12;
  const Case cases[] = {
      {"cut in the palette block", cut, 0},
      {"no end mark", noEnd, 2},
      {"unregistered kind", unknown, 0},
  };
  for (const Case& c : cases) {
    WriteBytes(kDesktopFileName, c.bytes);
    EXPECT_TRUE(BoxShown("Error reading desktop file", [&] { Command(cmRestoreDesktop); })) << c.what;
    EXPECT_EQ(Windows().size(), c.windowsLeft) << c.what;
  }
}

TEST_F(DesktopFileTest, FailedSaveIsToldAndLeavesNoFile) {
  // An unregistered window cannot be written.
  struct Unregistered : tui::Window {
    Unregistered() : tui::Window(tui::Rect(2, 2, 20, 8), "odd", 0) {}
  };
  app->desktop->insert(std::make_unique<Unregistered>());
  EXPECT_TRUE(BoxShown("Error -6 (0) saving desktop.", [&] { Command(cmSaveDesktop); }));
  EXPECT_FALSE(fs::exists(kDesktopFileName));
  // A directory that does not exist: the create fails, and that is told too.
  EXPECT_TRUE(
      BoxShown("Error -2 (3) saving desktop.", [&] { SaveDesktop(*app, "no/such/dir/CALVORA.DSK"); }));
}

TEST_F(DesktopFileTest, AWindowThatRefusesToCloseKeepsTheDesktop) {
  struct Stubborn : FakeRecordWindow {
    Stubborn() : FakeRecordWindow(tui::Rect(1, 1, 30, 9), "stubborn", 1) {}
    bool valid(uint16_t c) override { return c != tui::cmClose; }
  };
  // Saved while empty, so a restore that went ahead would leave no window.
  Command(cmSaveDesktop);
  app->desktop->insert(std::make_unique<Stubborn>());
  Command(cmRestoreDesktop);
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_EQ(Windows().front()->title, "stubborn");
}

}  // namespace
}  // namespace calvora::shell::testing
