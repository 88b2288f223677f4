#include "setup/patch_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/file_faults.h"
#include "setup/setup_test_support.h"

namespace calvora::setup {
namespace {

using namespace testing;

const uint8_t* Id() { return ConfigIdentification(); }
constexpr uint32_t kIdSize = config_layout::kIdentificationSize;

class PatchFileTest : public ::testing::Test {
 protected:
  void TearDown() override { FaultReset(); }
  std::string Put(const std::vector<uint8_t>& bytes, mode_t mode = 0755) {
    WriteBytes(path, bytes, mode);
    return path;
  }
  // Names in the directory other than the program itself.
  std::vector<std::string> Strays() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.path() != path) out.push_back(e.path().filename().string());
    }
    return out;
  }
  TempDir dir;
  std::string path = dir / "calvora";
};

struct SearchCase {
  const char* what;
  size_t size;
  std::vector<size_t> at;
  int expected;  // -1: not found
};

TEST_F(PatchFileTest, BackwardSearchTakesTheMatchNearestTheEndThenTheEarliestInItsChunk) {
  const SearchCase cases[] = {
      {"once, in a small file", 1000, {300}, 300},
      {"absent", 20000, {}, -1},
      {"file shorter than the text", 10, {}, -1},
      {"at the very start of a long file", 20000, {0}, 0},
      {"at the very end", 20000, {20000 - kIdSize}, 20000 - kIdSize},
      {"twice, chunks apart: the later one", 20000, {1000, 15000}, 15000},
      {"twice in the last chunk: the earlier one", 20000, {17000, 19000}, 17000},
      // The last chunk is [15904, 20000); the next one back ends at 15904 + 17.
      {"straddling the last chunk's start", 20000, {15904 - 8}, 15904 - 8},
      {"straddling the next chunk's start", 20000, {15904 - 4079 - 3}, 15904 - 4079 - 3},
      {"straddling a 4096 boundary", 4096 * 3, {4096 - 9}, 4096 - 9},
  };
  for (const SearchCase& c : cases) {
    std::vector<uint8_t> bytes = Filler(c.size);
    for (size_t at : c.at) std::memcpy(bytes.data() + at, Id(), kIdSize);
    Put(bytes);
    PatchFile f;
    ASSERT_TRUE(f.Open(path, StampRule::Leave)) << c.what;
    const bool found = f.FindBackward(Id(), kIdSize, 0);
    EXPECT_EQ(found, c.expected >= 0) << c.what;
    if (found) {
      EXPECT_EQ(f.position(), static_cast<uint32_t>(c.expected)) << c.what;
    }
    EXPECT_EQ(f.TakeError(), 0) << c.what;
  }
}

// Near the start of the file the last step back is shorter than a chunk: the
// bytes kept from the chunk after it must follow on, or the halves of two
// unrelated places would be taken for one match.
TEST_F(PatchFileTest, TheShortLastStepJoinsNoUnrelatedBytes) {
  const uint32_t size = PatchFile::kDefaultBufferSize + 1000;  // first chunk starts at 1000
  std::vector<uint8_t> bytes = Filler(size);
  const uint32_t step = PatchFile::kDefaultBufferSize - kIdSize;
  std::memcpy(bytes.data() + step - 9, Id(), 9);            // the text's head before `step`
  std::memcpy(bytes.data() + 1000, Id() + 9, kIdSize - 9);  // its tail where the chunk began
  Put(bytes);
  PatchFile f;
  ASSERT_TRUE(f.Open(path, StampRule::Leave));
  EXPECT_FALSE(f.FindBackward(Id(), kIdSize, 0));
}

TEST_F(PatchFileTest, ReadsAndWritesAtAPositionKeepingEverythingElse) {
  const std::vector<uint8_t> before = FakeProgram(70000, 90000);  // more than one copy piece
  Put(before, 0750);
  PatchFile f;
  ASSERT_TRUE(f.Open(path, StampRule::Leave));
  ASSERT_TRUE(f.FindBackward(Id(), kIdSize, 0));
  ASSERT_EQ(f.position(), 70000u);
  std::vector<uint8_t> body(config_layout::kBodySize);
  ASSERT_TRUE(f.ReadAt(f.position() + kIdSize, body.data(), config_layout::kBodySize));
  EXPECT_TRUE(std::equal(body.begin(), body.end(), before.begin() + 70000 + kIdSize));

  // A program running from the old file keeps reading the old bytes.
  const int running = ::open(path.c_str(), O_RDONLY);
  body[5] = 'X';
  ASSERT_TRUE(f.WriteAt(f.position() + kIdSize, body.data(), config_layout::kBodySize));
  std::vector<uint8_t> expected = before;
  expected[70000 + kIdSize + 5] = 'X';
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(ModeOf(path), 0750u);
  EXPECT_TRUE(Strays().empty());
  uint8_t old = 0;
  ASSERT_EQ(::pread(running, &old, 1, 70000 + kIdSize + 5), 1);
  EXPECT_EQ(old, before[70000 + kIdSize + 5]);
  ::close(running);

  // The handle reads the new file, and writes again.
  uint8_t back = 0;
  ASSERT_TRUE(f.ReadAt(70000 + kIdSize + 5, &back, 1));
  EXPECT_EQ(back, 'X');
  ASSERT_TRUE(f.WriteAt(3, "abc", 3));
  std::memcpy(expected.data() + 3, "abc", 3);
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(f.Close(), 0);
}

TEST_F(PatchFileTest, AProgramReplacedSinceOpenIsNotOverwritten) {
  Put(FakeProgram(100, 100));
  PatchFile f;
  ASSERT_TRUE(f.Open(path, StampRule::Leave));
  const std::vector<uint8_t> rebuilt = FakeProgram(300, 300);
  WriteBytes(path + ".new", rebuilt);
  std::filesystem::rename(path + ".new", path);
  EXPECT_FALSE(f.WriteAt(100 + kIdSize, "new", 3));
  EXPECT_EQ(f.TakeError(), kPatchErrorBase + kDosFileNotFound);
  EXPECT_NE(f.problem().find("start calvset again"), std::string::npos) << f.problem();
  EXPECT_EQ(ReadBytes(path), rebuilt);
  std::filesystem::remove(path);
  EXPECT_FALSE(f.WriteAt(100 + kIdSize, "new", 3));
  EXPECT_TRUE(Strays().empty());
}

TEST_F(PatchFileTest, ReadsAndWritesOutsideTheFileFail) {
  Put(FakeProgram(100, 100));
  PatchFile f;
  ASSERT_TRUE(f.Open(path, StampRule::Leave));
  uint8_t buf[700] = {};
  EXPECT_FALSE(f.ReadAt(200, buf, sizeof buf));
  EXPECT_EQ(f.TakeError(), kPatchErrorBase + kDosReadFault);
  EXPECT_EQ(f.TakeError(), 0);
  EXPECT_FALSE(f.WriteAt(200, buf, sizeof buf));
  EXPECT_EQ(f.TakeError(), kPatchErrorBase + kDosSeekError);
  EXPECT_EQ(ReadBytes(path), FakeProgram(100, 100));
}

TEST_F(PatchFileTest, OpeningAMissingFileOrADirectoryFails) {
  PatchFile f;
  EXPECT_FALSE(f.Open(dir / "none", StampRule::Leave));
  EXPECT_EQ(f.TakeError(), kDosFileNotFound);
  EXPECT_FALSE(f.Open(dir.path(), StampRule::Leave));
  EXPECT_NE(f.TakeError(), 0);
}

// Rule 1: today's date at the time of day the file had when opened, after a
// write and on close alike, and without any write too.
TEST_F(PatchFileTest, CloseGivesTodaysDateAndKeepsTheTimeOfDay) {
  for (bool write : {false, true}) {
    const std::vector<uint8_t> bytes = FakeProgram(500, 500);
    Put(bytes);
    std::tm then{};
    then.tm_year = 101;
    then.tm_mon = 1;
    then.tm_mday = 3;
    then.tm_hour = 4;
    then.tm_min = 5;
    then.tm_sec = 6;
    then.tm_isdst = -1;
    const timespec stamp[2] = {{std::mktime(&then), 0}, {std::mktime(&then), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamp, 0), 0);
    PatchFile f;
    ASSERT_TRUE(f.Open(path, StampRule::TodayKeepTime));
    if (write) {
      ASSERT_TRUE(f.WriteAt(10, "zz", 2));
    }
    f.Close();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    std::tm now{};
    std::tm got{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &now);
    localtime_r(&st.st_mtim.tv_sec, &got);
    EXPECT_EQ(got.tm_year, now.tm_year);
    EXPECT_EQ(got.tm_yday, now.tm_yday);
    EXPECT_EQ(got.tm_hour * 3600 + got.tm_min * 60 + got.tm_sec, 4 * 3600 + 5 * 60 + 6);
    if (!write) {
      EXPECT_EQ(ReadBytes(path), bytes);
    }
  }
}

TEST(TodayAtTimeOf, KeepsTheClockTimeAndTheFraction) {
  std::tm then{};
  then.tm_year = 99;
  then.tm_mon = 11;
  then.tm_mday = 31;
  then.tm_hour = 23;
  then.tm_min = 59;
  then.tm_sec = 58;
  then.tm_isdst = -1;
  std::tm day{};
  day.tm_year = 126;
  day.tm_mon = 5;
  day.tm_mday = 15;
  day.tm_hour = 8;
  day.tm_isdst = -1;
  const timespec got = TodayAtTimeOf({std::mktime(&then), 250}, std::mktime(&day));
  std::tm out{};
  localtime_r(&got.tv_sec, &out);
  EXPECT_EQ(out.tm_year, 126);
  EXPECT_EQ(out.tm_mon, 5);
  EXPECT_EQ(out.tm_mday, 15);
  EXPECT_EQ(out.tm_hour, 23);
  EXPECT_EQ(out.tm_min, 59);
  EXPECT_EQ(out.tm_sec, 58);
  EXPECT_EQ(got.tv_nsec, 250);
}

struct StepFault {
  const char* what;
  FileOp op;
  int err;
  uint16_t error;
};

// Whatever step of a write fails, the program keeps its bytes and mode, the
// copy is gone, and the failure is told in a sentence.
TEST_F(PatchFileTest, AWriteFailingAtAnyStepChangesNothing) {
  const StepFault faults[] = {
      {"creating the copy", FileOp::Create, EACCES, kPatchErrorBase + kDosAccessDenied},
      {"reading the program", FileOp::Read, EIO, kPatchErrorBase + kDosGeneralFailure},
      {"writing the copy", FileOp::Write, ENOSPC, kPatchErrorBase + kDosDiskFull},
      {"forcing the copy", FileOp::Commit, EIO, kPatchErrorBase + kDosGeneralFailure},
      {"renaming it over", FileOp::Rename, EXDEV, kPatchErrorBase + kDosNotSameDevice},
  };
  const std::vector<uint8_t> bytes = FakeProgram(150000, 1000);
  for (const StepFault& s : faults) {
    for (int nth : {1, 2, 3}) {
      Put(bytes, 0711);
      PatchFile f;
      ASSERT_TRUE(f.Open(path, StampRule::Leave));
      FaultReset();
      FaultFailNth(s.op, nth, s.err);
      const bool ok = f.WriteAt(150000 + kIdSize, "new", 3);
      const bool reached = FaultCallCount(s.op) >= nth;
      FaultReset();
      if (!reached) {
        EXPECT_TRUE(ok) << s.what << " " << nth;
        continue;
      }
      EXPECT_FALSE(ok) << s.what << " " << nth;
      EXPECT_EQ(f.TakeError(), s.error) << s.what;
      EXPECT_NE(f.problem().find("Nothing was changed"), std::string::npos) << s.what;
      EXPECT_EQ(ReadBytes(path), bytes) << s.what;
      EXPECT_EQ(ModeOf(path), 0711u) << s.what;
      EXPECT_TRUE(Strays().empty()) << s.what;
    }
  }
}

TEST_F(PatchFileTest, AShortWriteIsAFullDisk) {
  const std::vector<uint8_t> bytes = FakeProgram(5000, 1000);
  Put(bytes);
  PatchFile f;
  ASSERT_TRUE(f.Open(path, StampRule::Leave));
  FaultShortWriteNth(1, 100);
  EXPECT_FALSE(f.WriteAt(5000 + kIdSize, "new", 3));
  EXPECT_EQ(f.TakeError(), kPatchErrorBase + kDosDiskFull);
  EXPECT_NE(f.problem().find("disk is full"), std::string::npos) << f.problem();
  EXPECT_EQ(ReadBytes(path), bytes);
}

// The process dies at each write of the copy (before it, or half-way
// through): the program is left byte for byte as it was.
TEST_F(PatchFileTest, AWriteInterruptedAtAnyPointLeavesTheProgramAsItWas) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::vector<uint8_t> bytes = FakeProgram(200000, 1000);  // four copy pieces
  for (int nth = 1; nth <= 4; ++nth) {
    for (bool torn : {false, true}) {
      Put(bytes, 0755);
      EXPECT_EXIT(
          {
            PatchFile f;
            if (!f.Open(path, StampRule::TodayKeepTime)) std::_Exit(1);
            if (torn) {
              FaultTornCrashAtWrite(nth, 1000);
            } else {
              FaultCrashAtWrite(nth);
            }
            f.WriteAt(200000 + kIdSize, "new", 3);
            std::_Exit(2);
          },
          ::testing::ExitedWithCode(kFaultCrashExit), "")
          << nth;
      EXPECT_EQ(ReadBytes(path), bytes) << nth << (torn ? " torn" : "");
      EXPECT_EQ(ModeOf(path), 0755u);
    }
  }
}

// For an ordinary user (the tests may run as the superuser, who may write
// anything): a file or a directory that may only be read is refused at
// open, with a sentence that says what to do, and nothing is touched.
TEST_F(PatchFileTest, AProgramThatMayNotBeChangedIsRefusedAtOpen) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::vector<uint8_t> bytes = FakeProgram(500, 500);
  struct Case {
    const char* what;
    mode_t file;
    mode_t directory;
    bool own;  // the file belongs to the user who runs the setup
    const char* says;
  };
  const Case cases[] = {
      {"another user's file", 0555, 0777, false, "belongs to another user: run calvset as that user"},
      {"an own write-protected file", 0555, 0777, true, "is write-protected: make it writable"},
      {"read-only directory", 0777, 0555, false, "copy the program to a directory of your own"},
  };
  for (const Case& c : cases) {
    Put(bytes, c.file);
    if (c.own && ::geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    ::chmod(dir.path().c_str(), c.directory);
    struct stat before {};
    ::stat(path.c_str(), &before);
    const bool asRoot = ::geteuid() == 0;
    EXPECT_EXIT(
        {
          if (asRoot && ::setuid(65534) != 0) std::_Exit(3);
          PatchFile f;
          const bool opened = f.Open(path, StampRule::TodayKeepTime);
          const bool says = f.problem().find(c.says) != std::string::npos;
          std::_Exit(!opened && f.TakeError() == kDosAccessDenied && says ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
    struct stat after {};
    ::stat(path.c_str(), &after);
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(ReadBytes(path), bytes) << c.what;
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.what;
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.what;
  }
}

// A calvset killed while writing leaves its copy; the next run removes the
// copies whose process is gone, and only those.
TEST_F(PatchFileTest, CopiesLeftByAStoppedCalvsetAreRemovedOnceTheirProcessIsGone) {
  Put(Filler(100));
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".calvora.calvset-" + std::to_string(gone);
  const std::vector<std::string> kept = {
      ".calvora.calvset-" + std::to_string(::getppid()),  // a live process
      ".calvora.calvset-" + std::to_string(::getpid()),   // this one, writing now
      ".calvora.calvset-12x",                             // not a process id
      ".other.calvset-" + std::to_string(gone),           // another program's copy
  };
  for (const std::string& name : kept) WriteBytes(dir / name, Filler(10));
  WriteBytes(dir / dead, Filler(10));
  EXPECT_EQ(RemoveStaleCopies(path), std::vector<std::string>{dir / dead});
  std::vector<std::string> left = Strays();
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = kept;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
  EXPECT_TRUE(RemoveStaleCopies(path).empty());
}

}  // namespace
}  // namespace calvora::setup
