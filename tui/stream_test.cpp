/*
 * Checks the stream codecs and their sticky errors in memory, then the file stream's buffering and
 * error reporting on files in a temporary directory. The memory tests compare exact bytes and
 * sizes, while the file tests choose buffers smaller than the data so that flushes and refills
 * happen within a single call.
 */
#include "tui/stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>

#include "platform/dos_file.h"
#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "tui/stream_file.h"

namespace calvora::tui {
namespace {

TEST(MemoryStream, CodecsRoundTripLittleEndian) {
  MemoryStream s;
  s.putU8(0x12);
  s.putU16(0x3456);
  s.putI32(-2);
  s.writeText("abc");
  // The low byte comes first, so 0x3456 is stored as 56 34 and -2 as FE FF FF FF; the text is
  // preceded by its length, 3.
  EXPECT_EQ(s.bytes(), (std::vector<uint8_t>{0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 3, 'a', 'b', 'c'}));
  s.seek(0);
  EXPECT_EQ(s.getU8(), 0x12);
  EXPECT_EQ(s.getU16(), 0x3456);
  EXPECT_EQ(s.getI32(), -2);
  EXPECT_EQ(s.readText(), "abc");
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.remaining(), 0u);
}

// Each case asks for more bytes than it holds and must yield zero or an empty result. The text
// case has a length byte of 5 but only two bytes after it.
TEST(MemoryStream, ShortDataIsAnErrorThatSticks) {
  struct Case {
    std::vector<uint8_t> bytes;
    int (*read)(Stream&);
  };
  const Case cases[] = {
      {{}, [](Stream& s) { return static_cast<int>(s.getU8()); }},
      {{1}, [](Stream& s) { return static_cast<int>(s.getU16()); }},
      {{1, 2, 3}, [](Stream& s) { return static_cast<int>(s.getU32()); }},
      {{5, 'a', 'b'}, [](Stream& s) { return static_cast<int>(s.readText().size()); }},
      {{255}, [](Stream& s) { return static_cast<int>(s.readBytes(1000).size()); }},
  };
  for (const auto& c : cases) {
    MemoryStream s(c.bytes);
    EXPECT_EQ(c.read(s), 0);
    EXPECT_EQ(s.status(), stReadError);
    EXPECT_EQ(s.errorInfo(), siPastEnd);
    s.putU8(1);  // writes do nothing once the status is set
    EXPECT_EQ(s.size(), c.bytes.size());
  }
}

TEST(MemoryStream, TooLongTextIsRefusedAndHookRunsOnce) {
  MemoryStream s;
  int calls = 0;
  s.setErrorHook([&](const Stream& st) {
    ++calls;
    EXPECT_EQ(st.errorInfo(), siTextTooLong);
  });
  s.writeText(std::string(256, 'x'));
  s.writeText(std::string(300, 'x'));
  EXPECT_EQ(s.status(), stWriteError);
  EXPECT_EQ(calls, 1);
  // Not even the length byte of a refused text is written.
  EXPECT_EQ(s.size(), 0u);
  // Without the reset the next write would do nothing. 255 is the longest length one byte can
  // hold, and with that byte the stream grows to 256.
  s.reset();
  s.writeText(std::string(255, 'x'));
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.size(), 256u);
}

// Position 2 in a two-byte stream is the end itself and is allowed; only a position beyond it
// fails.
TEST(MemoryStream, SeekPastEndFails) {
  MemoryStream s(std::vector<uint8_t>{1, 2});
  s.seek(2);
  EXPECT_TRUE(s.ok());
  s.seek(3);
  EXPECT_EQ(s.status(), stReadError);
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = tmp_ / "data.bin";
    FaultReset();
  }
  void TearDown() override { FaultReset(); }
  TempDir tmp_;
  std::string path_;
};

// Chunks of 37 bytes do not divide the 64-byte buffer: the second fills its last 27 bytes, forces
// a flush and leaves 10 pending. The reader's 100-byte buffer makes the full read span many fills.
TEST_F(FileStreamTest, WritesAndReadsAcrossBufferBoundaries) {
  std::vector<uint8_t> data(10000);
  std::iota(data.begin(), data.end(), 0);
  {
    FileStream out(path_, FileStreamMode::Create, 64);
    for (size_t i = 0; i < data.size(); i += 37) {
      out.write(data.data() + i, std::min<size_t>(37, data.size() - i));
    }
    out.seek(5);  // overwrite in the middle: the buffer is flushed first
    out.putU8(0xAA);
    // The overwrite lies inside the file, so the size must not grow.
    EXPECT_EQ(out.size(), data.size());
    out.close();
    EXPECT_TRUE(out.ok());
  }
  data[5] = 0xAA;
  FileStream in(path_, FileStreamMode::Read, 100);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(in.size(), data.size());
  in.seek(9000);
  EXPECT_EQ(in.getU8(), data[9000]);
  in.seek(0);
  EXPECT_EQ(in.readBytes(data.size()), data);
  in.getU8();
  EXPECT_EQ(in.status(), stReadError);
}

TEST_F(FileStreamTest, FailuresCarryTheDosError) {
  FileStream missing(tmp_ / "none", FileStreamMode::Read);
  EXPECT_EQ(missing.status(), stInitError);
  EXPECT_EQ(missing.errorInfo(), kDosFileNotFound);
  EXPECT_FALSE(missing.isOpen());

  // Creating and closing the stream leaves an empty file for the read-only open below.
  FileStream ro(path_, FileStreamMode::Create);
  ro.close();
  FileStream in(path_, FileStreamMode::Read);
  in.putU8(1);
  EXPECT_EQ(in.status(), stWriteError);
  EXPECT_EQ(in.errorInfo(), siReadOnly);
}

// The 17th byte finds the 16-byte buffer full, so the first flush happens inside write(). A short
// count without an error code becomes kDosDiskFull, and the later close() cannot replace that
// first error.
TEST_F(FileStreamTest, FullDiskIsAWriteError) {
  FileStream out(path_, FileStreamMode::Create, 16);
  FaultShortWriteNth(1, 3);
  std::vector<uint8_t> data(40, 7);
  out.write(data.data(), data.size());
  out.close();
  EXPECT_EQ(out.status(), stWriteError);
  EXPECT_EQ(out.errorInfo(), kDosDiskFull);
}

}  // namespace
}  // namespace calvora::tui
