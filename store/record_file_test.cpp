/*
 * Exercises the record operations and checks them against the raw bytes of the data file, not just
 * against what the store reports back. Tests create a table, insert, free, read or write records,
 * then pick header fields and chain links out of the file by offset. Steps within a test build on
 * each other, since slot numbers and the free chain depend on the operations before.
 */
#include "platform/bytes.h"
#include "store/store_testing.h"

namespace calvora {
namespace {

using testing::ReadFileBytes;
using testing::Record;

class RecordFileTest : public testing::StoreTest {};

TEST_F(RecordFileTest, NewDataFileIsOneHeaderSlot) {
  KeyDescriptions kd;
  kd.Set(1, 10, false);
  ASSERT_TRUE(StoreCreateTable(Name(), 40, 1, kd).ok());
  const std::vector<uint8_t> bytes = ReadFileBytes(Path("T.DAT"));
  // The header takes 21 bytes, matching kMinRecordLength; the other 19 bytes of this 40-byte slot
  // stay zero. The 40 and the 1 in it are the record length and key count passed above.
  std::vector<uint8_t> want(40, 0);
  const uint8_t head[21] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 0};
  std::copy(head, head + 21, want.begin());
  EXPECT_EQ(bytes, want);
}

TEST_F(RecordFileTest, FreedSlotsAreReusedLastFreedFirst) {
  TableHandle h = Make(32, {});
  uint32_t n[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(StoreInsertRecord(h, n[i], Record(32, "r")).ok());
  EXPECT_EQ(n[0], 1u);
  EXPECT_EQ(n[2], 3u);
  // Freeing 1 and then 3 puts 3 at the head, so the file reads header -> 3 -> 1 -> -1, each link
  // sitting in the first 4 bytes of a freed slot.
  ASSERT_TRUE(StoreFreeRecord(h, 1).ok());
  ASSERT_TRUE(StoreFreeRecord(h, 3).ok());
  EXPECT_EQ(StoreLiveCount(h), 1u);
  const std::vector<uint8_t> bytes = ReadFileBytes(Path("T.DAT"));
  EXPECT_EQ(get_i32le(bytes.data()), 3);           // first freed
  EXPECT_EQ(get_u32le(bytes.data() + 4), 2u);      // freed count
  EXPECT_EQ(get_i32le(bytes.data() + 3 * 32), 1);  // slot 3 -> 1
  EXPECT_EQ(get_i32le(bytes.data() + 32), -1);     // slot 1 ends the chain
  // Insertions take the chain from its head, 3 then 1; once it is empty the table grows by slot 4.
  uint32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(StoreInsertRecord(h, a, Record(32, "a")).ok());
  ASSERT_TRUE(StoreInsertRecord(h, b, Record(32, "b")).ok());
  ASSERT_TRUE(StoreInsertRecord(h, c, Record(32, "c")).ok());
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(c, 4u);
  std::vector<uint8_t> got(32);
  ASSERT_TRUE(StoreReadRecord(h, 1, got).ok());
  EXPECT_EQ(got, Record(32, "b"));
  ExpectSound(h);
  StoreCloseTable(h);
}

TEST_F(RecordFileTest, RecordNumberZeroAndReadsPastTheEnd) {
  TableHandle h = Make(24, {});
  uint32_t n = 0;
  ASSERT_TRUE(StoreInsertRecord(h, n, Record(24, "x")).ok());
  const std::vector<uint8_t> before = ReadFileBytes(Path("T.DAT"));
  EXPECT_EQ(StoreWriteRecord(h, 0, Record(24, "y")).code(), kErrWriteRecordZero);
  EXPECT_FALSE(StoreOK);
  EXPECT_EQ(StoreError, kErrWriteRecordZero);
  EXPECT_EQ(StoreFreeRecord(h, 0).code(), kErrFreeRecordZero);
  EXPECT_EQ(ReadFileBytes(Path("T.DAT")), before);
  std::vector<uint8_t> buf(24);
  // One record fills slot 1, so the file ends at byte 48, just where slot 2 would begin.
  EXPECT_EQ(StoreReadRecord(h, 2, buf).code(), kErrReadPastEnd);
  ASSERT_TRUE(StoreReadRecord(h, 0, buf).ok());  // slot 0 is the header
  EXPECT_EQ(get_u32le(buf.data() + 8), 1u);
  std::vector<uint8_t> small(10);
  EXPECT_EQ(StoreReadRecord(h, 1, small).code(), kErrBufferTooSmall);
  // Slot 5 ends at byte 144, but the slot count stays at 1, so the insertion below still gets
  // number 2.
  ASSERT_TRUE(StoreWriteRecord(h, 5, Record(24, "far")).ok());  // extends the file
  EXPECT_EQ(ReadFileBytes(Path("T.DAT")).size(), 6u * 24);
  // Freeing beyond the slot count would head a chain no insertion can take.
  const std::vector<uint8_t> written = ReadFileBytes(Path("T.DAT"));
  EXPECT_EQ(StoreFreeRecord(h, 5).code(), kErrReadPastEnd);
  EXPECT_EQ(ReadFileBytes(Path("T.DAT")), written);
  ASSERT_TRUE(StoreInsertRecord(h, n, Record(24, "next")).ok());
  EXPECT_EQ(n, 2u);
  ASSERT_TRUE(StoreFreeRecord(h, 2).ok());  // the last slot may be freed
  ASSERT_TRUE(StoreInsertRecord(h, n, Record(24, "again")).ok());
  EXPECT_EQ(n, 2u);
  EXPECT_TRUE(StoreCloseTable(h).ok());
}

TEST_F(RecordFileTest, ModifiedMarkWithoutJournal) {
  TableHandle h = Make(30, {{5, false}}, /*journal=*/false);
  uint32_t n = 0;
  // The first change sets the mark at byte 20 on disk; a flush puts it back to 0, and the key
  // insertion sets it again though it changes no record.
  ASSERT_TRUE(StoreInsertRecord(h, n, Record(30, "a")).ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DAT"))[20], 1);
  ASSERT_TRUE(StoreFlushTable(h).ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DAT"))[20], 0);
  EXPECT_EQ(get_u32le(ReadFileBytes(Path("T.DAT")).data() + 8), 1u);
  ASSERT_TRUE(StoreInsertKey(h, 1, n, "a").ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DAT"))[20], 1);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(ReadFileBytes(Path("T.DAT"))[20], 0);
  EXPECT_FALSE(testing::Exists(Path("T.DIA")));
}

TEST_F(RecordFileTest, LargeRecordsGoInPieces) {
  const uint32_t rl = 70000;
  TableHandle h = Make(rl, {});
  std::vector<uint8_t> rec(rl);
  for (uint32_t i = 4; i < rl; ++i) rec[i] = static_cast<uint8_t>(i * 7);
  // Making the table writes too, so counting starts afresh here; the 70000 bytes then go out as
  // 65520 and 4480.
  FaultReset();
  uint32_t n = 0;
  ASSERT_TRUE(StoreInsertRecord(h, n, rec).ok());
  // One record write = a piece of 65520 and a piece of the rest, one header write.
  EXPECT_EQ(FaultCallCount(FileOp::Write), 2 + 1 + 1 /* journal header record */);
  std::vector<uint8_t> back(rl);
  ASSERT_TRUE(StoreReadRecord(h, n, back).ok());
  EXPECT_EQ(back, rec);
  StoreCloseTable(h);
}

}  // namespace
}  // namespace calvora
