/*
 * Drives SwapImage through real files in a temporary directory and checks the bytes handed back,
 * the names left on disk, and the modes and owners it accepts. SwapFilesTest holds the directory,
 * both paths and two images of very different size, so a mix-up of the two shows at once.
 * SharedSwapTest adds a second user: PlantFile and Contents set up and read back files the swap
 * code must leave alone, and AsOtherUser acts in a child process because its change of user cannot
 * be undone. The tests built on SharedSwapTest need root and are skipped without it.
 */
#include "resident/swap_image.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/temp_dir.h"

namespace calvora::resident {
namespace {

namespace fs = std::filesystem;

// Bare names in whatever order the directory gives them. The order is unspecified, so compare the
// result only with one name or with none, or sort it first.
std::vector<std::string> Files(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  return names;
}

struct SwapFilesTest : testing::Test {
  // Must stay ahead of p1 and p2: members are initialised in the order they are declared, and both
  // paths are built from it.
  TempDir dir;
  std::string p1 = dir / kSwapFile1, p2 = dir / kSwapFile2;
  // 70000 bytes is more than four pages of 16384 (65536) and more than two pieces of 32768, so the
  // image ends in a partial page and a partial piece.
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
  // Three bytes under the first name show that the second file was renamed over it; the planner's
  // image would still measure 70000.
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
  // The limit is strict. For 70000 bytes, 70001 and 140000 free bytes are refused, and 140001 is
  // the first amount that is enough.
  struct Case {
    uint64_t free;
    SwapImage::Prepared want;
  } cases[] = {
      {planner.size() + 1, SwapImage::Prepared::NoRoom},
      {2 * planner.size(), SwapImage::Prepared::NoRoom},
      {2 * planner.size() + 1, SwapImage::Prepared::Ready},
  };
  // The accepted case makes a file and never calls release, so the check for an empty directory at
  // the end also needs the SwapImage to clean up when it goes out of scope.
  for (const Case& c : cases) {
    SwapImage swap;
    swap.freeSpace = [&](const std::string&) { return c.free; };
    EXPECT_EQ(swap.PrepareSwap(planner, false, p1, p2), c.want) << c.free;
  }
  SwapImage swap;
  EXPECT_EQ(swap.PrepareSwap(planner, false, "", p2), SwapImage::Prepared::NoRoom);
  // 68 characters is one over kSwapPathMax.
  EXPECT_EQ(swap.PrepareSwap(planner, false, std::string(68, 'x'), p2), SwapImage::Prepared::NoRoom);
  // With 2^40 bytes reported free, lack of room cannot be the cause, so the missing directory "no"
  // has to show up as SaveFailed and not as NoRoom.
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
  EXPECT_FALSE(swap.exchange(screen, in));
  // An exchange writes the second file before it reads the first, so a failed one can leave the
  // second behind; release has to clear that too.
  swap.release();
  EXPECT_TRUE(Files(dir).empty());
}

// Another local user, for the tests of shared directories: "nobody".
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Runs `body` in a child as the other user; false when that cannot be done
// (we are not root) or the body failed.
bool AsOtherUser(const std::function<bool()>& body) {
  if (::geteuid() != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Groups go first, then the group id, then the user id: once the user id is given up, the
    // process may no longer change the others. The child leaves through _exit, so it runs neither
    // the destructors nor the exit handlers copied from the parent, and the parent's TempDir stays
    // in place.
    const bool ok = ::setgroups(0, nullptr) == 0 && ::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) == 0 &&
                    ::setresuid(kOtherUser, kOtherUser, kOtherUser) == 0 && body();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  // A failed fork, a child killed by a signal and a body that returned false all come out as false
  // here.
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PlantFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return false;
  // The umask trims the mode given to open, so fchmod sets 0666 again on the open file.
  const bool ok = ::fchmod(fd, 0666) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  // close stands first in the condition so that the descriptor is closed even when the write
  // failed.
  return ::close(fd) == 0 && ok;
}

// A missing file gives an empty string, so a match with non-empty text also proves that the file
// is still there.
std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Swap files in a directory another user can reach: the test's own
// directory opened for passing through, the swap directory under it.
struct SharedSwapTest : SwapFilesTest {
  // GTEST_SKIP returns from SetUp and the test body is then not run. Mode 0711 lets the other user
  // reach a known path but not list the directory.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    ::chmod(dir.path().c_str(), 0711);
  }
  // The mode is set by chmod after the directory is made, because the umask would otherwise take
  // bits away from it.
  std::string Shared(mode_t mode) {
    const std::string d = dir / "shared";
    fs::create_directory(d);
    ::chmod(d.c_str(), mode);
    return d;
  }
};

// A sticky world-writable directory (as /tmp): the other user's files
// under the plain names are neither read nor written; ours get fresh names,
// mode 0600, and go at release.
TEST_F(SharedSwapTest, AStickySharedDirectoryGetsFreshNamesAndLeavesOtherFilesAlone) {
  const std::string d = Shared(01777);
  const std::string q1 = d + "/" + kSwapFile1, q2 = d + "/" + kSwapFile2;
  ASSERT_TRUE(AsOtherUser([&] { return PlantFile(q1, "planted") && PlantFile(q2, "planted"); }));
  SwapImage swap;
  ASSERT_EQ(swap.PrepareSwap(planner, false, q1, q2), SwapImage::Prepared::Ready) << swap.error();
  EXPECT_NE(swap.firstPath(), q1);
  // rfind with position 0 looks only at the start, so this is a prefix test.
  EXPECT_EQ(swap.firstPath().rfind(d + "/QZ_TSR1-", 0), 0u) << swap.firstPath();
  EXPECT_LE(swap.firstPath().size(), size_t(kSwapPathMax));
  struct stat st {};
  // lstat looks at the name itself; stat would follow a link and report on its target.
  ASSERT_EQ(::lstat(swap.firstPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<uint8_t> in;
  ASSERT_TRUE(swap.exchange(screen, in));
  EXPECT_EQ(in, planner);
  // The same vector takes both results, so exchange must replace its contents: 70000 bytes the
  // first time, 3 the second.
  ASSERT_TRUE(swap.exchange(planner, in));
  EXPECT_EQ(in, screen);
  // The planting above went through AsOtherUser and succeeded, so false here comes from the
  // refused open and not from a failed change of user.
  EXPECT_FALSE(AsOtherUser([&] { return ::open(swap.firstPath().c_str(), O_RDONLY) >= 0; }))
      << "the other user cannot read the image";
  EXPECT_FALSE(AsOtherUser([&] { return ::unlink(swap.firstPath().c_str()) == 0; })) << "nor remove it";
  swap.release();
  EXPECT_EQ(Contents(q1), "planted");
  EXPECT_EQ(Contents(q2), "planted");
  // The two that remain are the planted files.
  EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 2);
}

// Writable by others without the sticky bit, or another user's directory:
// anyone could swap the files under us, so disk swapping is refused there.
TEST_F(SharedSwapTest, ADirectoryOthersMayRewriteIsRefused) {
  // Write permission for the group alone (0770) is enough to refuse. The last row shows that the
  // sticky bit does not help when the directory belongs to someone else, since its owner may still
  // rename and delete files in it.
  struct Case {
    mode_t mode;
    uid_t owner;
    const char* why;
  } cases[] = {{0777, 0, "writable by other users"},
               {0770, 0, "writable by other users"},
               {0755, kOtherUser, "another user"},
               {01777, kOtherUser, "another user"}};
  for (const Case& c : cases) {
    const std::string d = Shared(c.mode);
    ASSERT_EQ(::chown(d.c_str(), c.owner, 0), 0);
    SwapImage swap;
    EXPECT_EQ(swap.PrepareSwap(planner, false, d + "/" + kSwapFile1, d + "/" + kSwapFile2),
              SwapImage::Prepared::NoRoom)
        << std::oct << c.mode;
    EXPECT_NE(swap.error().find(c.why), std::string::npos) << swap.error();
    EXPECT_TRUE(fs::is_empty(d)) << "nothing was created";
    // Removing the directory lets the next pass make a new one, owned by root again.
    fs::remove_all(d);
  }
}

// A private directory where the name is taken by someone else's file or a
// link: refused, and that file neither read nor written.
TEST_F(SharedSwapTest, ANameTakenByAnotherUsersFileOrALinkIsRefused) {
  // The directory is ours and only we can write to it, so the plain names are used and the file at
  // p1 is the only cause for refusal.
  ASSERT_TRUE(PlantFile(p1, "planted"));
  ASSERT_EQ(::chown(p1.c_str(), kOtherUser, kOtherGroup), 0);
  SwapImage swap;
  EXPECT_EQ(swap.PrepareSwap(planner, false, p1, p2), SwapImage::Prepared::NoRoom);
  EXPECT_NE(swap.error().find("not a swap file of this user"), std::string::npos) << swap.error();
  EXPECT_EQ(Contents(p1), "planted");
  fs::remove(p1);
  const std::string target = dir / "elsewhere";
  std::ofstream(target) << "kept";
  fs::create_symlink(target, p2);
  EXPECT_EQ(swap.PrepareSwap(planner, false, p1, p2), SwapImage::Prepared::NoRoom);
  EXPECT_EQ(Contents(target), "kept");
  // The link sits at the second name, yet no first file may be left: both names are checked before
  // the image stays on disk.
  EXPECT_FALSE(fs::exists(p1));
}

// A swap file changed under us between two exchanges (another owner, other
// readers, a second name) is not read back: the exchange fails.
TEST_F(SwapFilesTest, ASwapFileChangedBetweenExchangesIsNotReadBack) {
  // Each entry breaks one condition for reading a file back: its mode, its single name, its owner.
  const std::vector<std::function<void(const std::string&)>> changes = {
      [](const std::string& p) { ::chmod(p.c_str(), 0644); },
      [this](const std::string& p) { fs::create_hard_link(p, dir / "second-name"); },
      [](const std::string& p) {
        // Only root can give a file away, so without root the last case falls back to another
        // wrong mode.
        if (::geteuid() == 0) {
          ::chown(p.c_str(), kOtherUser, kOtherGroup);
        } else {
          ::chmod(p.c_str(), 0606);
        }
      },
  };
  for (const auto& change : changes) {
    SwapImage swap;
    ASSERT_EQ(swap.PrepareSwap(planner, false, p1, p2), SwapImage::Prepared::Ready);
    change(p1);
    std::vector<uint8_t> in;
    EXPECT_FALSE(swap.exchange(screen, in));
    EXPECT_TRUE(in.empty());
    swap.release();
    // Only the hard link case makes this name; in the other passes remove finds nothing, which is
    // not an error.
    fs::remove(dir / "second-name");
  }
}

TEST(SwapPathsTest, DriveStandsForThePrivateRuntimeDirectory) {
  TempDir run;
  ::chmod(run.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
  EXPECT_EQ(SwapFilePaths("C:\\").first, run.path() + "/QZ_TSR1.$$$");
  EXPECT_EQ(SwapFilePaths("D:\\SWAP\\").second, run.path() + "/SWAP/QZ_TSR2.$$$");
  EXPECT_EQ(SwapFilePaths("/var/tmp/x").first, "/var/tmp/xQZ_TSR1.$$$") << "glued, as given";
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace calvora::resident
