/*
 * Checks the DOS-style file calls against real files in a temporary directory, comparing returned
 * codes, byte counts and what is left on disk. Contents are prepared and read back through C++
 * streams, so the layer does not vouch for its own transfers. Where a failure is hard to provoke,
 * a test tells the fault hook to fail or shorten the nth call of one kind. That n counts from the
 * last FaultReset, and the same counters show how many calls a transfer took. Hook and
 * critical-error handler are shared between tests, so the fixture clears them.
 */
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/file_faults.h"
#include "platform/temp_dir.h"

namespace calvora {
namespace {

// A file that cannot be opened gives an empty string, so a missing file and an empty one look the
// same here; tests that care use FileExists.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on. Existing contents are replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class DosFileTest : public ::testing::Test {
 protected:
  void SetUp() override { FaultReset(); }
  // Both are undone here as well, so that a fault or handler left over from a failed assertion
  // cannot reach the next test.
  void TearDown() override {
    FaultReset();
    SetCriticalErrorHandler(nullptr);
  }
  // Creates `name` holding `bytes` and opens it read-write.
  int OpenWith(const std::string& name, const std::string& bytes) {
    WriteFile(dir / name, bytes);
    int h = -1;
    EXPECT_EQ(FileOpen(dir / name, OpenMode::ReadWrite, &h), kDosOk);
    return h;
  }
  TempDir dir;
};

TEST_F(DosFileTest, CreateWriteSeekReadSizeCommitClose) {
  int h = -1;
  ASSERT_EQ(FileCreate(dir / "a.dat", &h), kDosOk);
  uint32_t done = 0;
  ASSERT_EQ(FileWrite(h, "hello world", 11, &done), kDosOk);
  EXPECT_EQ(done, 11u);
  ASSERT_EQ(FileSeek(h, 6), kDosOk);
  char buf[16] = {};
  ASSERT_EQ(FileRead(h, buf, sizeof buf, &done), kDosOk);
  EXPECT_EQ(done, 5u);  // short at end of file, not an error
  EXPECT_EQ(std::string(buf, done), "world");
  uint32_t size = 0;
  // The read above left the position at 11, the end. Going back to 0 first means the append below
  // can land at the end only if FileSize moved the position there.
  ASSERT_EQ(FileSeek(h, 0), kDosOk);
  ASSERT_EQ(FileSize(h, &size), kDosOk);
  EXPECT_EQ(size, 11u);
  ASSERT_EQ(FileWrite(h, "!", 1, &done), kDosOk);  // size left the position at the end
  EXPECT_EQ(FileCommit(h), kDosOk);
  EXPECT_EQ(FileClose(h), kDosOk);
  EXPECT_EQ(ReadAll(dir / "a.dat"), "hello world!");
  struct stat st;
  ASSERT_EQ(::stat((dir / "a.dat").c_str(), &st), 0);
  // Only the owner's bits are compared, because the umask may clear group and other bits of the
  // requested 0644.
  EXPECT_EQ(st.st_mode & 0600, 0600u);
}

// The setup's safe rewrite: a new file that must not exist yet, then one
// rename over the old one.
TEST_F(DosFileTest, CreateNewRefusesAnExistingFileAndReplaceRenamesOverOne) {
  WriteFile(dir / "old", "old contents");
  int h = -1;
  EXPECT_EQ(FileCreateNew(dir / "old", &h), kDosAccessDenied);
  EXPECT_EQ(ReadAll(dir / "old"), "old contents");
  ASSERT_EQ(FileCreateNew(dir / "new", &h), kDosOk);
  uint32_t done = 0;
  ASSERT_EQ(FileWrite(h, "new", 3, &done), kDosOk);
  FileClose(h);
  EXPECT_EQ(FileReplace(dir / "new", dir / "old"), kDosOk);
  EXPECT_EQ(ReadAll(dir / "old"), "new");
  EXPECT_FALSE(FileExists(dir / "new"));
  // The first replace moved "new" away, so the source is now missing; the old target does not turn
  // that into success.
  EXPECT_EQ(FileReplace(dir / "new", dir / "old"), kDosFileNotFound);
  // Replaces count as renames and two were made above, so the counter is cleared to make the next
  // one number 1.
  FaultReset();
  FaultFailNth(FileOp::Rename, 1, EXDEV);
  EXPECT_EQ(FileReplace(dir / "old", dir / "other"), kDosNotSameDevice);
  EXPECT_EQ(ReadAll(dir / "old"), "new");
}

TEST_F(DosFileTest, CreateTruncatesAnExistingFile) {
  WriteFile(dir / "a.dat", "old contents");
  int h = -1;
  ASSERT_EQ(FileCreate(dir / "a.dat", &h), kDosOk);
  // A start value other than 0 shows that FileSize really stored the 0.
  uint32_t size = 99;
  EXPECT_EQ(FileSize(h, &size), kDosOk);
  EXPECT_EQ(size, 0u);
  FileClose(h);
}

TEST_F(DosFileTest, WriteOfNoBytesCutsTheFileAtThePosition) {
  int h = OpenWith("t.dat", "hello world");
  uint32_t done = 9;
  ASSERT_EQ(FileSeek(h, 5), kDosOk);
  ASSERT_EQ(FileWrite(h, nullptr, 0, &done), kDosOk);
  EXPECT_EQ(done, 0u);
  // The cut is counted as a write, unlike FileTruncate, which has its own kind. This makes the
  // "HE" write below number 2.
  EXPECT_EQ(FaultCallCount(FileOp::Write), 1);
  EXPECT_EQ(ReadAll(dir / "t.dat"), "hello");
  FaultShortWriteNth(2, 0);  // a short write of nothing cuts nothing
  ASSERT_EQ(FileSeek(h, 1), kDosOk);
  // Zero bytes done must not be mistaken for a count of 0: if it were, the file would be cut at
  // position 1 and hold only "h".
  ASSERT_EQ(FileWrite(h, "HE", 2, &done), kDosOk);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(ReadAll(dir / "t.dat"), "hello");
  FileClose(h);
}

TEST_F(DosFileTest, ReadOnlyOpenRefusesWrites) {
  WriteFile(dir / "r.dat", "abc");
  int h = -1;
  ASSERT_EQ(FileOpen(dir / "r.dat", OpenMode::ReadOnly, &h), kDosOk);
  uint32_t done = 7;
  EXPECT_EQ(FileWrite(h, "x", 1, &done), kDosInvalidHandle);  // EBADF: not open for writing
  EXPECT_EQ(done, 0u);
  FileClose(h);
  EXPECT_EQ(ReadAll(dir / "r.dat"), "abc");
}

TEST_F(DosFileTest, DeleteAndExists) {
  WriteFile(dir / "d.dat", "x");
  EXPECT_TRUE(FileExists(dir / "d.dat"));
  EXPECT_EQ(FileDelete(dir / "d.dat"), kDosOk);
  EXPECT_FALSE(FileExists(dir / "d.dat"));
  EXPECT_EQ(FileDelete(dir / "d.dat"), kDosFileNotFound);
}

// Errors provoked for real, each through the step that meets it.
TEST_F(DosFileTest, RealErrorsMapToDosCodes) {
  WriteFile(dir / "plain", "x");
  ::mkdir((dir / "sub").c_str(), 0755);
  // Starts as something other than -1, so the first refused open is seen to store -1.
  int h = 123;
  struct Case {
    const char* what;
    std::string path;
    OpenMode mode;
    DosError want;
  } cases[] = {
      {"missing file", dir / "nope.dat", OpenMode::ReadOnly, kDosFileNotFound},
      {"missing directory", dir / "nodir/x.dat", OpenMode::ReadWrite, kDosPathNotFound},
      {"file used as directory", dir / "plain/x.dat", OpenMode::ReadOnly, kDosPathNotFound},
      {"directory read-write", dir / "sub", OpenMode::ReadWrite, kDosAccessDenied},
      {"directory read-only", dir / "sub", OpenMode::ReadOnly, kDosAccessDenied},
      // Neither may block: a FIFO without a writer, a device.
      {"FIFO read-only", dir / "fifo", OpenMode::ReadOnly, kDosAccessDenied},
      {"FIFO read-write", dir / "fifo", OpenMode::ReadWrite, kDosAccessDenied},
      {"device", "/dev/null", OpenMode::ReadOnly, kDosAccessDenied},
  };
  // The table holds only paths, so the FIFO may be made after it, but it must exist before the
  // loop: a missing one would give 2 instead of 5.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(FileOpen(c.path, c.mode, &h), c.want) << c.what;
    EXPECT_EQ(h, -1) << c.what;
  }
  EXPECT_EQ(FileCreate(dir / "nodir/x.dat", &h), kDosPathNotFound);
  EXPECT_EQ(FileCreate(dir / "sub", &h), kDosAccessDenied);
  EXPECT_EQ(FileDelete(dir / "nodir/x.dat"), kDosPathNotFound);
  EXPECT_EQ(FileDelete(dir / "sub"), kDosAccessDenied);
}

TEST_F(DosFileTest, ReadOnlyFileRefusesReadWriteOpen) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
  WriteFile(dir / "ro.dat", "x");
  ::chmod((dir / "ro.dat").c_str(), 0444);
  int h = -1;
  EXPECT_EQ(FileOpen(dir / "ro.dat", OpenMode::ReadWrite, &h), kDosAccessDenied);
}

TEST_F(DosFileTest, ClosedOrBadHandlesAreInvalid) {
  int h = OpenWith("h.dat", "abc");
  ASSERT_EQ(FileClose(h), kDosOk);
  uint32_t n = 0;
  char c;
  // No file is opened after the close above, since the system could hand out the same number again
  // and make the stale handle valid.
  EXPECT_EQ(FileClose(h), kDosInvalidHandle);
  EXPECT_EQ(FileRead(h, &c, 1, &n), kDosInvalidHandle);
  EXPECT_EQ(FileSeek(-1, 0), kDosInvalidHandle);
  EXPECT_EQ(FileSize(-1, &n), kDosInvalidHandle);
  EXPECT_EQ(FileCommit(-1), kDosInvalidHandle);
}

using DosFileDeathTest = DosFileTest;

// Opens `path` with the limit on open files at the descriptors now in use.
int OpenAtTheFileLimit(const std::string& path) {
  // dup returns the lowest free descriptor, and the limit is one above the highest number allowed.
  // With 0, 1 and 2 in use it returns 3, and a limit of 3 allows only 0 to 2, so the next open
  // fails with EMFILE. Descriptor 0 must be open for this.
  const int lowest_free = ::dup(0);
  ::close(lowest_free);
  const rlimit lim{static_cast<rlim_t>(lowest_free), static_cast<rlim_t>(lowest_free)};
  ::setrlimit(RLIMIT_NOFILE, &lim);
  int h = -1;
  // The result is used as the child's exit status, so 0 means the expected code came back.
  return FileOpen(path, OpenMode::ReadOnly, &h) == kDosTooManyOpenFiles ? 0 : 1;
}

// Run in a child: the lowered limit must not outlive the case.
TEST_F(DosFileDeathTest, TooManyOpenFilesIsReal) {
  WriteFile(dir / "m.dat", "x");
  // The statement runs in a child process, and _exit ends it without running the exit handlers and
  // static destructors inherited from the parent.
  EXPECT_EXIT(_exit(OpenAtTheFileLimit(dir / "m.dat")), ::testing::ExitedWithCode(0), "");
}

// A full disk is a short write, not an error: the store then reports it itself.
TEST_F(DosFileTest, FullDiskIsAShortWrite) {
  int h = -1;
  // A device is refused by FileOpen; FileCreate (an output file) takes it.
  ASSERT_EQ(FileCreate("/dev/full", &h), kDosOk);
  uint32_t done = 9;
  // Every write to /dev/full fails with ENOSPC. The table below maps that errno to 31, but a write
  // reports success with 0 bytes done, so callers must compare done with the count.
  EXPECT_EQ(FileWrite(h, "abc", 3, &done), kDosOk);
  EXPECT_EQ(done, 0u);
  // 70000 bytes are more than one piece of 65520, so this also shows that a first piece that
  // writes nothing ends the transfer without an error.
  std::vector<uint8_t> big(70000, 1);
  EXPECT_EQ(FileWriteAt(h, 0, big.data(), 70000, &done), kDosOk);
  EXPECT_EQ(done, 0u);
  FileClose(h);
}

// Errors that cannot be provoked here go through the hook; the table is the
// one at the top of dos_file.cpp.
TEST_F(DosFileTest, EveryErrnoOfTheTableThroughTheHook) {
  struct Case {
    int err;
    DosError want;
  } cases[] = {
      {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},     {EACCES, 5},    {EPERM, 5},
      {EROFS, 5},   {EISDIR, 5},  {EEXIST, 5},     {EBADF, 6},     {ENOMEM, 8},
      {EXDEV, 17},  {EIO, 31},    {ENOSPC, 31},    {ELOOP, 31},    {EINVAL, 31},
      {ENXIO, 21},  {ENODEV, 21}, {ENOMEDIUM, 21}, {ENOTEMPTY, 5}, {EWOULDBLOCK, 32},
  };
  WriteFile(dir / "e.dat", "x");
  for (const Case& c : cases) {
    // Restarts the call count, so the open in this round is number 1 again.
    FaultReset();
    FaultFailNth(FileOp::Open, 1, c.err);
    int h = 5;
    EXPECT_EQ(FileOpen(dir / "e.dat", OpenMode::ReadOnly, &h), c.want) << "errno " << c.err;
    EXPECT_EQ(h, -1);
    EXPECT_EQ(DosErrorFromErrno(c.err), c.want) << "errno " << c.err;
  }
  // ENOENT depends on the path: 2 when the directory is there, 3 when not.
  FaultFailNth(FileOp::Delete, 1, ENOENT);
  EXPECT_EQ(FileDelete(dir / "e.dat"), kDosFileNotFound);
  // The delete above was number 1 and nothing has reset the count since, so this one is number 2.
  FaultFailNth(FileOp::Delete, 2, ENOENT);
  EXPECT_EQ(FileDelete(dir / "gone/e.dat"), kDosPathNotFound);
  // An injected failure takes the place of the real call, so the file is still there.
  EXPECT_TRUE(FileExists(dir / "e.dat"));
}

TEST_F(DosFileTest, RenameMovesAndRefusesAnExistingTarget) {
  WriteFile(dir / "a", "first");
  WriteFile(dir / "b", "second");
  EXPECT_EQ(FileRename(dir / "a", dir / "b"), kDosAccessDenied);
  EXPECT_EQ(ReadAll(dir / "a"), "first");
  EXPECT_EQ(ReadAll(dir / "b"), "second");
  EXPECT_EQ(FileRename(dir / "a", dir / "c"), kDosOk);
  EXPECT_FALSE(FileExists(dir / "a"));
  EXPECT_EQ(ReadAll(dir / "c"), "first");
  EXPECT_EQ(FileRename(dir / "a", dir / "d"), kDosFileNotFound);
  // A missing directory on either side gives 3, while the missing source file above gives 2,
  // though the system reports ENOENT for all of them.
  EXPECT_EQ(FileRename(dir / "c", dir / "nodir/d"), kDosPathNotFound);
  EXPECT_EQ(FileRename(dir / "nodir/c", dir / "d"), kDosPathNotFound);
  EXPECT_EQ(ReadAll(dir / "c"), "first");
}

TEST_F(DosFileTest, RenameAcrossFileSystemsIsNotSameDevice) {
  struct stat here, shm;
  // The rename can fail with EXDEV only if the two directories lie on different devices; a
  // temporary directory that is itself on the /dev/shm file system would prove nothing.
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at hand";
  }
  WriteFile(dir / "a", "x");
  // The process id keeps test runs going on at the same time from using one target name.
  const std::string target = "/dev/shm/calvora-rename-" + std::to_string(::getpid());
  EXPECT_EQ(FileRename(dir / "a", target), kDosNotSameDevice);
  EXPECT_TRUE(FileExists(dir / "a"));
  EXPECT_FALSE(FileExists(target));
}

TEST_F(DosFileTest, TransfersAtAPositionGoInPiecesOf65520) {
  // 2 * 65520 + 5 = 131045 bytes, which makes two full pieces and one of 5 bytes: three calls.
  const uint32_t n = 2 * kFileTransferPiece + 5;
  std::vector<uint8_t> out(n);
  // Bytes one piece apart differ, by 149 or 150 modulo 256, so a piece read or written at the
  // wrong place breaks the comparison below.
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 7 + i / 251);
  int h = -1;
  ASSERT_EQ(FileCreate(dir / "big", &h), kDosOk);
  uint32_t done = 0;
  ASSERT_EQ(FileWriteAt(h, 3, out.data(), n, &done), kDosOk);
  EXPECT_EQ(done, n);
  EXPECT_EQ(FaultCallCount(FileOp::Write), 3);
  EXPECT_EQ(FaultCallCount(FileOp::Seek), 0);  // positioned calls: no seek
  // Ten bytes more than the file can supply from offset 3, filled with 0xEE to show that nothing
  // is stored past the end of the data.
  std::vector<uint8_t> in(n + 10, 0xEE);
  ASSERT_EQ(FileReadAt(h, 3, in.data(), n + 10, &done), kDosOk);
  EXPECT_EQ(done, n);  // stops at end of file
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
  EXPECT_EQ(in[n], 0xEE);
  // The third read asks for 15 bytes and gets 5. That short piece ends the transfer, with no
  // fourth call to find the end of file.
  EXPECT_EQ(FaultCallCount(FileOp::Read), 3);
  ASSERT_EQ(FileReadAt(h, 0, in.data(), kFileTransferPiece, &done), kDosOk);
  EXPECT_EQ(FaultCallCount(FileOp::Read), 4);  // exactly one piece: one call
  EXPECT_EQ(FaultCallCount(FileOp::Seek), 0);
  FileClose(h);
}

// Transfers at a position leave the current position alone, so sequential
// reads and writes between them go on where they were.
TEST_F(DosFileTest, PositionedTransfersKeepTheCurrentPosition) {
  int h = OpenWith("p", "abcdefgh");
  uint32_t done = 0;
  ASSERT_EQ(FileSeek(h, 2), kDosOk);
  char got[2] = {};
  ASSERT_EQ(FileReadAt(h, 6, got, 2, &done), kDosOk);
  EXPECT_EQ(std::string(got, 2), "gh");
  ASSERT_EQ(FileWriteAt(h, 0, "XY", 2, &done), kDosOk);
  ASSERT_EQ(FileZeroFill(h, 7, 1, &done), kDosOk);
  ASSERT_EQ(FileRead(h, got, 2, &done), kDosOk);
  EXPECT_EQ(std::string(got, 2), "cd");  // still at 2
  FileClose(h);
  // The length is given because the last byte is a zero, which would otherwise end the string at 7
  // characters.
  EXPECT_EQ(ReadAll(dir / "p"), std::string("XYcdefg\0", 8));
}

TEST_F(DosFileTest, TruncateCutsOrExtendsAndIsItsOwnFaultKind) {
  int h = OpenWith("t", "abcdefgh");
  EXPECT_EQ(FileTruncate(h, 3), kDosOk);
  uint32_t size = 0;
  ASSERT_EQ(FileSize(h, &size), kDosOk);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(FileTruncate(h, 5), kDosOk);  // extends with zeros
  // The two cuts above were numbers 1 and 2, so the third is the one that fails.
  FaultFailNth(FileOp::Truncate, 3, EIO);
  EXPECT_EQ(FileTruncate(h, 1), kDosGeneralFailure);
  EXPECT_EQ(FaultCallCount(FileOp::Truncate), 3);
  EXPECT_EQ(FaultCallCount(FileOp::Write), 0);
  FileClose(h);
  EXPECT_EQ(ReadAll(dir / "t"), std::string("abc\0\0", 5));  // the failed cut did nothing
  int r = -1;
  ASSERT_EQ(FileOpen(dir / "t", OpenMode::ReadOnly, &r), kDosOk);
  // Only failure is required, not a particular code: for a descriptor not open for writing,
  // ftruncate may report either EBADF or EINVAL.
  EXPECT_NE(FileTruncate(r, 0), kDosOk);  // not open for writing
  FileClose(r);
}

TEST_F(DosFileTest, ZeroFillGoesInPiecesOf1024) {
  int h = OpenWith("z", std::string(3000, 'x'));
  uint32_t done = 0;
  ASSERT_EQ(FileZeroFill(h, 100, 2500, &done), kDosOk);
  EXPECT_EQ(done, 2500u);
  EXPECT_EQ(FaultCallCount(FileOp::Write), 3);  // 1024 + 1024 + 452
  FileClose(h);
  // Bytes 100 to 2599 are zeroed; the 100 before and the 400 after must keep their 'x'.
  EXPECT_EQ(ReadAll(dir / "z"), std::string(100, 'x') + std::string(2500, '\0') + std::string(400, 'x'));
}

TEST_F(DosFileTest, WriteAtStopsAtTheFirstFailingOrShortPiece) {
  std::vector<uint8_t> data(3 * kFileTransferPiece, 0x55);
  int h = -1;
  ASSERT_EQ(FileCreate(dir / "w", &h), kDosOk);
  uint32_t done = 0;
  FaultFailNth(FileOp::Write, 2, EIO);
  EXPECT_EQ(FileWriteAt(h, 0, data.data(), static_cast<uint32_t>(data.size()), &done), kDosGeneralFailure);
  // Piece 1 counts as done although the call failed, so done tells how far the file was written.
  // Piece 3 is not tried.
  EXPECT_EQ(done, kFileTransferPiece);
  EXPECT_EQ(FaultCallCount(FileOp::Write), 2);
  FaultReset();
  FaultShortWriteNth(2, 100);
  EXPECT_EQ(FileWriteAt(h, 0, data.data(), static_cast<uint32_t>(data.size()), &done), kDosOk);
  // 65520 + 100 = 65620. A short piece is no error, but going on after it would leave a gap in the
  // data, so the third piece is not written.
  EXPECT_EQ(done, kFileTransferPiece + 100);
  EXPECT_EQ(FaultCallCount(FileOp::Write), 2);
  FileClose(h);
}

// The handler type is a plain function pointer and cannot carry state, so the handlers report
// through these globals. They keep their values between tests, and a test that counts calls sets
// the counter to 0 first.
int g_critical_calls = 0;
int g_critical_code = 0;
int FailingHandler(int code) {
  ++g_critical_calls;
  g_critical_code = code;
  return kCriticalFail;
}
// Asks for a retry only on the first call since the counter was cleared, so an error that stays
// cannot repeat the call for ever.
int RetryOnceHandler(int code) {
  g_critical_code = code;
  return ++g_critical_calls == 1 ? kCriticalRetry : kCriticalFail;
}

// Opening a Unix socket is a real ENXIO: the critical-error path.
TEST_F(DosFileTest, DriveNotReadyGoesThroughTheCriticalErrorHandler) {
  const std::string sock_path = dir / "s";
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, to leave room for the terminating zero: copy() below does not add one, and the
  // zeroed addr supplies it.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  sock_path.copy(addr.sun_path, sock_path.size());
  // bind creates the socket file. Nobody needs to listen, since open() on a socket file fails with
  // ENXIO anyway.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  g_critical_calls = 0;
  EXPECT_EQ(SetCriticalErrorHandler(FailingHandler), nullptr);
  int h = 0;
  EXPECT_EQ(FileOpen(sock_path, OpenMode::ReadWrite, &h), kDosDriveNotReady);
  EXPECT_EQ(g_critical_calls, 1);
  EXPECT_EQ(g_critical_code, kCriticalDriveNotReady);
  // Removing the handler returns the one that was installed, so a caller can put it back later.
  EXPECT_EQ(SetCriticalErrorHandler(nullptr), &FailingHandler);
  EXPECT_EQ(FileOpen(sock_path, OpenMode::ReadWrite, &h), kDosDriveNotReady);  // no handler
  ::close(s);
}

TEST_F(DosFileTest, CriticalErrorHandlerMayAskForARetry) {
  WriteFile(dir / "r", "abc");
  g_critical_calls = 0;
  SetCriticalErrorHandler(RetryOnceHandler);
  FaultFailNth(FileOp::Open, 1, ENODEV);
  int h = -1;
  EXPECT_EQ(FileOpen(dir / "r", OpenMode::ReadOnly, &h), kDosOk);
  // The first open met the injected ENODEV; the repeat was a new call, number 2, and reached the
  // real file.
  EXPECT_EQ(FaultCallCount(FileOp::Open), 2);
  EXPECT_EQ(g_critical_calls, 1);
  FaultFailNth(FileOp::Write, 1, ENOMEDIUM);  // writes go the same way
  uint32_t done = 0;
  EXPECT_EQ(FileWrite(h, "x", 1, &done), kDosDriveNotReady);  // second answer: fail
  EXPECT_EQ(g_critical_calls, 2);
  FileClose(h);
}

TEST_F(DosFileTest, LockWaitsThenReportsASharingViolation) {
  int a = OpenWith("l", "x");
  int b = -1;
  // flock locks belong to the open file, not to the process. A second open of the same path
  // therefore conflicts with the first even within one process; a dup of a would share its lock.
  ASSERT_EQ(FileOpen(dir / "l", OpenMode::ReadOnly, &b), kDosOk);
  ASSERT_EQ(FileLock(a, false, 0), kDosOk);
  EXPECT_EQ(FileLock(b, false, 0), kDosOk);  // readers share
  // b must let go first: a asks for the exclusive lock next with no waiting time, and a shared
  // lock held by b would refuse it.
  EXPECT_EQ(FileUnlock(b), kDosOk);
  ASSERT_EQ(FileLock(a, true, 0), kDosOk);
  EXPECT_EQ(FileLock(b, false, 30), kDosSharingViolation);
  EXPECT_EQ(FileLock(b, true, 0), kDosSharingViolation);
  // Lets go after about 50 ms while b is already waiting. The limit of 10 s leaves a slow machine
  // plenty of time, and the wait ends early once the lock is free.
  std::thread release([a] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FileUnlock(a);
  });
  EXPECT_EQ(FileLock(b, true, 10000), kDosOk);  // waits for the holder to let go
  // The thread uses handle a, so it must finish before a is closed; a std::thread destroyed
  // without a join would also end the process.
  release.join();
  EXPECT_EQ(FileLock(-1, true, 0), kDosInvalidHandle);
  FileClose(a);
  FileClose(b);
}

}  // namespace
}  // namespace calvora
