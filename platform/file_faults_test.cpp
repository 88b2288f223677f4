/*
 * Drives the fault hook through real file calls and checks the counters, the reported results and
 * the bytes left on disk. Counters and armed faults are shared by the whole process, so the
 * fixture clears them before and after a test. The crash cases run their writes in a child
 * process; the parent then reads what the child left in the file.
 */
#include "platform/file_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/dos_file.h"
#include "platform/temp_dir.h"

namespace calvora {
namespace {

// Reads through ifstream, not the file layer, so looking at the result neither bumps a counter nor
// trips a fault.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before FileCreate: the counting test expects that creation as Create call 1.
    FaultReset();
    ASSERT_EQ(FileCreate(dir / "f", &h), kDosOk);
  }
  void TearDown() override {
    FileClose(h);
    FaultReset();
  }
  // Three writes of 4 bytes: "aaaa", "bbbb", "cccc".
  void WriteThree() {
    uint32_t done = 0;
    for (const char* s : {"aaaa", "bbbb", "cccc"}) FileWrite(h, s, 4, &done);
  }
  TempDir dir;
  int h = -1;
};

TEST_F(FileFaultsTest, CountsEveryCallOfEachKindUntilReset) {
  uint32_t done = 0, size = 0;
  char buf[4];
  FileWrite(h, "ab", 2, &done);
  FileSeek(h, 0);
  FileRead(h, buf, 2, &done);
  FileSize(h, &size);
  FileCommit(h);
  FileTruncate(h, 1);
  FileRename(dir / "f", dir / "g");
  // The file does not exist, yet the attempt still counts as Delete call 1.
  FileDelete(dir / "nothing");
  const std::pair<FileOp, int> want[] = {
      {FileOp::Create, 1}, {FileOp::Open, 0},   {FileOp::Close, 0},    {FileOp::Delete, 1},
      {FileOp::Rename, 1}, {FileOp::Seek, 1},   {FileOp::Size, 1},     {FileOp::Read, 1},
      {FileOp::Write, 1},  {FileOp::Commit, 1}, {FileOp::Truncate, 1},
  };
  for (auto [op, n] : want) EXPECT_EQ(FaultCallCount(op), n) << static_cast<int>(op);
  FaultReset();
  EXPECT_EQ(FaultCallCount(FileOp::Write), 0);
}

TEST_F(FileFaultsTest, FailNthFailsOnlyThatCallAndDoesNothing) {
  FaultFailNth(FileOp::Write, 2, EIO);
  uint32_t done = 0;
  EXPECT_EQ(FileWrite(h, "aaaa", 4, &done), kDosOk);
  EXPECT_EQ(FileWrite(h, "bbbb", 4, &done), kDosGeneralFailure);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(FileWrite(h, "cccc", 4, &done), kDosOk);
  // The failed write leaves the file position at 4, so "cccc" follows "aaaa" without a gap.
  EXPECT_EQ(ReadAll(dir / "f"), "aaaacccc");
  FaultFailNth(FileOp::Commit, 1, EIO);
  EXPECT_EQ(FileCommit(h), kDosGeneralFailure);
  EXPECT_EQ(FileCommit(h), kDosOk);
}

TEST_F(FileFaultsTest, ShortWriteWritesThePrefixAndReportsSuccess) {
  FaultShortWriteNth(2, 1);
  WriteThree();
  // 4 + 1 + 4 bytes: the third write continues right after the short one.
  EXPECT_EQ(ReadAll(dir / "f"), "aaaabcccc");
  // WriteThree took the Write count to 3, so without a reset a fault armed for call 1 could not
  // fire.
  FaultReset();
  FaultShortWriteNth(1, 0);
  uint32_t done = 9;
  EXPECT_EQ(FileWrite(h, "dddd", 4, &done), kDosOk);
  EXPECT_EQ(done, 0u);
}

using FileFaultsDeathTest = FileFaultsTest;

TEST_F(FileFaultsDeathTest, CrashAtWriteEndsTheProcessBeforeWriting) {
  EXPECT_EXIT(
      {
        FaultCrashAtWrite(2);
        WriteThree();
      },
      ::testing::ExitedWithCode(kFaultCrashExit), "");
  EXPECT_EQ(ReadAll(dir / "f"), "aaaa");
}

TEST_F(FileFaultsDeathTest, TornCrashWritesPartOfTheDataFirst) {
  EXPECT_EXIT(
      {
        FaultTornCrashAtWrite(3, 2);
        WriteThree();
      },
      ::testing::ExitedWithCode(kFaultCrashExit), "");
  EXPECT_EQ(ReadAll(dir / "f"), "aaaabbbbcc");
}

TEST_F(FileFaultsDeathTest, PiecesOfAZeroFillCountAsWrites) {
  EXPECT_EXIT(
      {
        uint32_t done = 0;
        FaultTornCrashAtWrite(2, 10);
        FileZeroFill(h, 0, 3000, &done);
      },
      ::testing::ExitedWithCode(kFaultCrashExit), "");
  // The first piece wrote 1024 bytes and the torn second one 10, together 1034.
  EXPECT_EQ(ReadAll(dir / "f"), std::string(1034, '\0'));
}

}  // namespace
}  // namespace calvora
