/*
 * Runs SwapImage through save, exchange and release against real files in a temporary directory,
 * and checks both the returned bytes and the names left on disk. The freeSpace and memoryAvailable
 * hooks are replaced where a result must not depend on the machine. The path rules are tested
 * separately, with XDG_RUNTIME_DIR pointed at a temporary directory.
 */
#include "resident/swap_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/temp_dir.h"

namespace calvora::resident {
namespace {

namespace fs = std::filesystem;

// Directory order is unspecified, so the result is compared only with an empty list or a single
// name.
std::vector<std::string> Files(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  return names;
}

struct SwapFilesTest : testing::Test {
  // Declared before p1 and p2, whose initialisers use it.
  TempDir dir;
  std::string p1 = dir / kSwapFile1, p2 = dir / kSwapFile2;
  // 70000 bytes take more than one 32768-byte piece, so the read and write loops run several
  // times.
  std::vector<uint8_t> planner = std::vector<uint8_t>(70000, 0xAB);
  std::vector<uint8_t> screen = {1, 2, 3};
};

TEST_F(SwapFilesTest, OneFileUnderTheFirstNameAfterEachExchangeAndNoneAfterRelease) {
  SwapImage swap;
  ASSERT_EQ(swap.PrepareSwap(planner, false, p1, p2), SwapImage::Prepared::Ready);
  EXPECT_FALSE(swap.inMemory());
  EXPECT_EQ(Files(dir), std::vector<std::string>{kSwapFile1});
  struct stat st {};
  ASSERT_EQ(::stat(p1.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<uint8_t> in;
  ASSERT_TRUE(swap.exchange(screen, in));  // pop-up: the planner comes in
  EXPECT_EQ(in, planner);
  EXPECT_EQ(Files(dir), std::vector<std::string>{kSwapFile1});
  EXPECT_EQ(fs::file_size(p1), screen.size()) << "the hosted side waits in the first file";
  std::vector<uint8_t> back;
  planner[5] = 7;  // changed during the pop-up
  ASSERT_TRUE(swap.exchange(planner, back));
  EXPECT_EQ(back, screen);
  EXPECT_EQ(Files(dir), std::vector<std::string>{kSwapFile1});
  ASSERT_TRUE(swap.present());
  swap.release();
  EXPECT_TRUE(Files(dir).empty());
  EXPECT_FALSE(swap.present());
}

TEST_F(SwapFilesTest, DiskIsTakenOnlyWithMoreThanTwiceTheImageFree) {
  struct Case {
    uint64_t free;
    SwapImage::Prepared want;
  } cases[] = {
      {planner.size() + 1, SwapImage::Prepared::NoRoom},
      {2 * planner.size(), SwapImage::Prepared::NoRoom},
      {2 * planner.size() + 1, SwapImage::Prepared::Ready},
  };
  for (const Case& c : cases) {
    // A new object for each case: its destructor deletes the file that the Ready case writes,
    // which the empty-directory check at the end relies on.
    SwapImage swap;
    swap.freeSpace = [&](const std::string&) { return c.free; };
    EXPECT_EQ(swap.PrepareSwap(planner, false, p1, p2), c.want) << c.free;
  }
  SwapImage swap;
  EXPECT_EQ(swap.PrepareSwap(planner, false, "", p2), SwapImage::Prepared::NoRoom);
  // One character over the limit of 67. Path checks come before the space check, so the real free
  // space plays no part here.
  EXPECT_EQ(swap.PrepareSwap(planner, false, std::string(68, 'x'), p2), SwapImage::Prepared::NoRoom);
  // The directory "no/" does not exist, so the real query would give 0 and end in NoRoom. A large
  // made-up figure lets the call reach the failing open.
  swap.freeSpace = [](const std::string&) { return uint64_t{1} << 40; };
  EXPECT_EQ(swap.PrepareSwap(planner, false, dir / "no/" + kSwapFile1, p2), SwapImage::Prepared::SaveFailed);
  EXPECT_TRUE(Files(dir).empty()) << "nothing left after a failed save";
}

TEST_F(SwapFilesTest, MemoryFileWhenTheMemoryHoldsIt) {
  SwapImage swap;
  ASSERT_EQ(swap.PrepareSwap(planner, true, p1, p2), SwapImage::Prepared::Ready);
  EXPECT_TRUE(swap.inMemory());
  EXPECT_TRUE(Files(dir).empty());
  std::vector<uint8_t> in;
  ASSERT_TRUE(swap.exchange(screen, in));
  EXPECT_EQ(in, planner);
  SwapImage small;
  small.memoryAvailable = [] { return uint64_t{16384}; };  // less than the 5 pages needed
  ASSERT_EQ(small.PrepareSwap(planner, true, p1, p2), SwapImage::Prepared::Ready);
  EXPECT_FALSE(small.inMemory()) << "the files instead";
  EXPECT_EQ(Files(dir), std::vector<std::string>{kSwapFile1});
}

TEST_F(SwapFilesTest, AFirstFileThatVanishedIsNoticedAndFailsTheExchange) {
  SwapImage swap;
  ASSERT_EQ(swap.PrepareSwap(planner, false, p1, p2), SwapImage::Prepared::Ready);
  fs::remove(p1);
  EXPECT_FALSE(swap.present());
  std::vector<uint8_t> in;
  // The screen is already written to the second file when reading the first one fails, so release
  // has that leftover to delete.
  EXPECT_FALSE(swap.exchange(screen, in));
  swap.release();
  EXPECT_TRUE(Files(dir).empty());
}

TEST(SwapPathsTest, DriveStandsForThePrivateRuntimeDirectory) {
  TempDir run;
  ::chmod(run.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
  EXPECT_EQ(SwapFilePaths("C:\\").first, run.path() + "/QZ_TSR1.$$$");
  // The drive is cut off, "\SWAP\" turns into "/SWAP/", and the file name follows it.
  EXPECT_EQ(SwapFilePaths("D:\\SWAP\\").second, run.path() + "/SWAP/QZ_TSR2.$$$");
  EXPECT_EQ(SwapFilePaths("/var/tmp/x").first, "/var/tmp/xQZ_TSR1.$$$") << "glued, as given";
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace calvora::resident
