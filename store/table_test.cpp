/*
 * Runs the table store against real files: how one table name yields three file names, what a
 * creation writes, which error code a failing call returns, and how locking, read-only opens,
 * rebuilds and the checker behave. Damage is simulated by closing a table, editing its bytes on
 * disk and opening it again. The little-endian data header fields edited here are the freed count
 * at byte 4, the slot count at 8, the record length at 12, the key count at 16 and the open mark
 * at 20. Injected faults are shared state, so FaultReset runs before a fault is armed and again
 * before normal work goes on.
 */
#include <cerrno>

#include "platform/bytes.h"
#include "store/store_testing.h"
#include "store/table_names.h"

namespace calvora {
namespace {

using testing::Exists;
using testing::ReadFileBytes;
using testing::Record;
using testing::WriteFileBytes;

// Gives the cases their suite name. A case body may count on the store already running when it
// begins, as the refused second StartStore below shows.
class TableTest : public testing::StoreTest {};

TEST(TableNames, PartsAndExtensions) {
  // A name holds up to three parts split by ";": data, index, save. A missing or empty index or
  // save part falls back to the data part, so "d/e.f/g;;s" gives g.DAT, g.IX and s.SAV. Spaces go,
  // and an extension is replaced, but a dot in a directory name stays.
  struct Case {
    const char* name;
    const char* data;
    const char* index;
    const char* save;
  } cases[] = {
      {"NAMES", "NAMES.DAT", "NAMES.IX", "NAMES.SAV"},
      {"D;I", "D.DAT", "I.IX", "D.SAV"},
      {" A P P T S ", "APPTS.DAT", "APPTS.IX", "APPTS.SAV"},
      {"C:\\A.B\\X", "C:\\A.B\\X.DAT", "C:\\A.B\\X.IX", "C:\\A.B\\X.SAV"},
      {"X.OLD;Y.Z;S", "X.DAT", "Y.IX", "S.SAV"},
      {"d/e.f/g;;s", "d/e.f/g.DAT", "d/e.f/g.IX", "s.SAV"},
  };
  for (const Case& c : cases) {
    const store::NameParts p = store::SplitTableName(c.name);
    EXPECT_EQ(store::FileNameFor(p.data, "DAT"), c.data) << c.name;
    EXPECT_EQ(store::FileNameFor(p.index, "IX"), c.index) << c.name;
    EXPECT_EQ(store::FileNameFor(p.save, "SAV"), c.save) << c.name;
  }
}

TEST_F(TableTest, CreateWritesHeadersOfBothFiles) {
  KeyDescriptions kd;
  kd.Set(1, 16, false);
  kd.Set(2, 30, true);
  ASSERT_TRUE(StoreCreateTable(Name(), 50, 2, kd).ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DAT")).size(), 50u);
  const std::vector<uint8_t> ix = ReadFileBytes(Path("T.IX"));
  // Each key takes one page of 564 + 62 * length bytes: 1556 for length 16 and 2424 for length 30,
  // together 3980.
  ASSERT_EQ(ix.size(), 3980u);
  // The page size sits at byte 12 in little-endian order: 0x14, 0x06 is 0x0614, or 1556. Byte 20
  // is 0 because the key was set with false; the second key, set with true, has 1 there.
  const uint8_t key1[26] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x14,
                            0x06, 0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(key1, key1 + 26, ix.begin()));
  EXPECT_EQ(get_u32le(&ix[1556 + 12]), 2424u);
  EXPECT_EQ(ix[1556 + 20], 1);
  EXPECT_EQ(std::count(ix.begin() + 26, ix.begin() + 1556, 0), 1556 - 26);
  KeyDescriptions bad;
  bad.Set(1, 31, false);
  // The limits from both sides: key length 30 was accepted above and 31 is refused; a record of 20
  // bytes is too short and 101 keys are too many. A refused creation leaves no data file.
  EXPECT_EQ(StoreCreateTable(Name("B"), 50, 1, bad).code(), kErrBadKeyLength);
  EXPECT_FALSE(Exists(Path("B.DAT")));
  EXPECT_EQ(StoreCreateTable(Name("B"), 20, 0, kd).code(), kErrRecordTooShort);
  EXPECT_EQ(StoreCreateTable(Name("B"), 50, 101, kd).code(), kErrTooManyKeys);
}

TEST_F(TableTest, OpenFailures) {
  TableHandle h = nullptr;
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrFileNotFound);
  EXPECT_EQ(h, nullptr);
  EXPECT_FALSE(Exists(Path("T.DIA")));  // the journal it created is gone again
  h = Make(30, {{5, false}});
  StoreCloseTable(h);
  std::filesystem::remove(Path("T.IX"));
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrNeedsRebuild);
  h = Make(30, {{5, false}}, false);
  uint32_t r = 0;
  ASSERT_TRUE(StoreInsertRecord(h, r, Record(30, "a")).ok());
  // Left open (as by a program end): the data file stays marked.
  std::vector<uint8_t> dat = ReadFileBytes(Path("T.DAT"));
  TableHandle h2 = nullptr;
  StoreSetLockWait(0);
  EXPECT_EQ(StoreOpenTable(h2, Name(), true).code(), kErrOtherDos);  // locked by h
  StoreCloseTable(h);
  // Closing h cleared the mark on disk, so the bytes read while it was open are put back to stand
  // for a program that ended without closing.
  WriteFileBytes(Path("T.DAT"), dat);
  EXPECT_EQ(StoreOpenTable(h2, Name(), true).code(), kErrNeedsRebuild);
  // With the open mark cleared, the open gets past the rebuild answer and reaches the header
  // values themselves.
  dat[20] = 0;
  dat[12] = 200;
  dat[16] = 101;
  WriteFileBytes(Path("T.DAT"), dat);
  EXPECT_EQ(StoreOpenTable(h2, Name(), true).code(), kErrHeaderKeyCount);
  dat[16] = 1;
  dat[12] = 30;
  WriteFileBytes(Path("T.DAT"), dat);
  std::vector<uint8_t> ix = ReadFileBytes(Path("T.IX"));
  // 564 + 62 * 31 = 2486 is a well-formed page size, but for a key length of 31, one above the
  // limit.
  put_u32le(&ix[12], 564 + 62 * 31);
  WriteFileBytes(Path("T.IX"), ix);
  EXPECT_EQ(StoreOpenTable(h2, Name(), true).code(), kErrStoredKeyLength);
  // 565 - 564 = 1 is no multiple of 62, so no key length gives this page size and the error
  // differs from the one before.
  put_u32le(&ix[12], 565);
  WriteFileBytes(Path("T.IX"), ix);
  EXPECT_EQ(StoreOpenTable(h2, Name(), true).code(), kErrStoredPageSize);
}

TEST_F(TableTest, IndexOpenErrorsAndCreateFailures) {
  TableHandle h = Make(30, {{5, false}});
  ASSERT_TRUE(StoreCloseTable(h).ok());
  struct Case {
    int err;
    uint16_t code;
  } cases[] = {{ENXIO, kErrDriveNotReady},
               {EMFILE, kErrTooManyFiles},
               {EACCES, kErrNeedsRebuild},
               {EIO, kErrNeedsRebuild}};
  for (const Case& c : cases) {
    FaultReset();
    FaultFailNth(FileOp::Open, 3, c.err);  // journal, data, index
    EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), c.code) << c.err;
    EXPECT_EQ(h, nullptr);
  }
  FaultReset();
  // The second open is the data file's, which reports the drive error just as the index does.
  FaultFailNth(FileOp::Open, 2, ENXIO);
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrDriveNotReady);
  // A failed creation leaves no file behind.
  KeyDescriptions kd;
  kd.Set(1, 5, false);
  FaultReset();
  ASSERT_TRUE(StoreCreateTable(Name("N"), 30, 1, kd).ok());
  // An undisturbed creation gives the number of writes, so the loop below can fail each of them in
  // turn and stays right if that number changes.
  const int writes = FaultCallCount(FileOp::Write);
  ASSERT_GE(writes, 3);  // the index's row and key header, the data file's slot 0
  for (int n = 1; n <= writes; ++n) {
    FaultReset();
    FaultShortWriteNth(n, 0);
    EXPECT_EQ(StoreCreateTable(Name("N"), 30, 1, kd).code(), kErrWriteIncomplete) << n;
    EXPECT_FALSE(Exists(Path("N.DAT")));
    EXPECT_FALSE(Exists(Path("N.IX")));
  }
  FaultReset();
}

TEST_F(TableTest, HandleValidationAndStoreLifecycle) {
  TableHandle h = Make(30, {{5, false}});
  // The close sets the caller's handle to null, so a copy is needed to show that the old value is
  // refused afterwards.
  TableHandle same = h;
  EXPECT_TRUE(StoreIsOpen(h));
  ASSERT_TRUE(StoreCloseTable(h).ok());
  EXPECT_EQ(h, nullptr);
  EXPECT_FALSE(StoreIsOpen(same));
  EXPECT_EQ(StoreCloseTable(same).code(), kErrBadTableHandle);
  EXPECT_EQ(StoreClaimTable(nullptr).code(), kErrBadTableHandle);
  EXPECT_EQ(StartStore(kPlannerReserve).code(), kErrAlreadyStarted);
  EXPECT_EQ(StoreBufferCount(), 8);
  ASSERT_TRUE(StopStore().ok());
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrNotStarted);
  EXPECT_EQ(StopStore().code(), kErrNotStarted);
  // Started again so that the store is running when the body ends, as it was when it began.
  ASSERT_TRUE(StartStore(kPlannerReserve).ok());
}

TEST_F(TableTest, CloseAllClosesEveryTableEvenWhenOneFails) {
  TableHandle a = Make(30, {{5, false}}, false, "A");
  TableHandle b = Make(30, {{5, false}}, false, "B");
  TableHandle c = Make(30, {{5, false}}, false, "C");
  uint32_t r = 0;
  // The insert gives A a changed header to write at close, which is the write made to fail. The
  // error must come back without keeping B and C open.
  ASSERT_TRUE(StoreInsertRecord(a, r, Record(30, "a")).ok());
  FaultReset();
  FaultShortWriteNth(1, 0);  // A's header write at close
  EXPECT_EQ(StoreCloseAll().code(), kErrWriteIncomplete);
  FaultReset();
  EXPECT_FALSE(StoreIsOpen(a));
  EXPECT_FALSE(StoreIsOpen(b));
  EXPECT_FALSE(StoreIsOpen(c));
}

TEST_F(TableTest, ReadOnlyOpenChangesNothing) {
  TableHandle h = Make(30, {{5, false}});
  uint32_t r = 0;
  ASSERT_TRUE(StoreInsertRecord(h, r, Record(30, "a")).ok());
  ASSERT_TRUE(StoreInsertKey(h, 1, r, "a").ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  // With the journal file removed beforehand, its absence at the end proves that a read-only open
  // creates none.
  std::filesystem::remove(Path("T.DIA"));
  const auto dat = ReadFileBytes(Path("T.DAT"));
  const auto ix = ReadFileBytes(Path("T.IX"));
  ASSERT_TRUE(StoreOpenTableReadOnly(h, Name()).ok());
  TableHandle other = nullptr;
  ASSERT_TRUE(StoreOpenTableReadOnly(other, Name()).ok());  // shared lock
  EXPECT_EQ(StoreInsertRecord(h, r, Record(30, "b")).code(), kErrReadOnly);
  EXPECT_EQ(StoreWriteRecord(h, 1, Record(30, "b")).code(), kErrReadOnly);
  EXPECT_EQ(StoreFreeRecord(h, 1).code(), kErrReadOnly);
  // Record 2 does not exist, yet the answer is the read-only error, as for the other changing
  // calls.
  EXPECT_EQ(StoreInsertKey(h, 1, 2, "b").code(), kErrReadOnly);
  EXPECT_EQ(StoreRemoveKey(h, 1, 1, "a").code(), kErrReadOnly);
  uint32_t got = 0;
  ASSERT_TRUE(StoreLookupKey(h, 1, got, "a").ok());
  EXPECT_EQ(got, 1u);
  EXPECT_TRUE(CheckTable(h).empty());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  ASSERT_TRUE(StoreCloseTable(other).ok());
  EXPECT_FALSE(Exists(Path("T.DIA")));
  EXPECT_EQ(ReadFileBytes(Path("T.DAT")), dat);
  EXPECT_EQ(ReadFileBytes(Path("T.IX")), ix);
  WriteFileBytes(Path("T.DIA"), {0, 0xE8, 0x03});  // an interrupted change
  EXPECT_EQ(StoreOpenTableReadOnly(h, Name()).code(), kErrJournalPending);
  // The three bytes are still there: a read-only open refuses a pending journal and neither
  // applies nor removes it.
  EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 3u);
  EXPECT_EQ(CheckTableFiles(Name()).size(), 1u);
}

// Two processes on one table never interleave: the second waits for the lock.
TEST_F(TableTest, SecondProcessWaitsForTheLock) {
  TableHandle h = Make(30, {{5, false}});
  ASSERT_TRUE(StoreCloseTable(h).ok());
  // The child writes to ready once it holds the table, and the parent writes to go to let it
  // continue, so the order does not depend on timing.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  // The child leaves through _exit on every path, so it never returns into the test runner. The
  // exit code tells the parent which step failed: 2 open, 3 close, 4 pipe.
  if (pid == 0) {
    TableHandle c = nullptr;
    if (!StoreOpenTable(c, Name(), true).ok()) _exit(2);
    char x = 1;
    if (write(ready[1], &x, 1) != 1) _exit(4);
    if (read(go[0], &x, 1) != 1) _exit(4);
    uint32_t r = 0;
    for (int i = 0; i < 5; ++i) {
      StoreInsertRecord(c, r, Record(30, "child"));
      StoreInsertKey(c, 1, r, "c" + std::to_string(i));
    }
    _exit(StoreCloseTable(c).ok() ? 0 : 3);
  }
  char x = 0;
  ASSERT_EQ(read(ready[0], &x, 1), 1);
  // The child is blocked on go and still holds the lock, so with no wait both kinds of open must
  // fail at once.
  StoreSetLockWait(0);
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrOtherDos);
  EXPECT_EQ(StoreOpenTableReadOnly(h, Name()).code(), kErrOtherDos);
  // The longer wait has to be set before the child is released, since the next open may start
  // while the child is still inserting.
  StoreSetLockWait(10000);
  ASSERT_EQ(write(go[1], &x, 1), 1);
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());  // waits for the child's close
  EXPECT_EQ(StoreLiveCount(h), 5u);
  EXPECT_EQ(Entries(h, 1).size(), 5u);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  StoreCloseTable(h);
}

// More freed slots than slots in the header is damage: the open asks for a
// rebuild, which brings every record back.
TEST_F(TableTest, MoreFreedSlotsThanSlotsAsksForARebuild) {
  TableHandle h = Make(30, {});
  uint32_t r = 0;
  ASSERT_TRUE(StoreInsertRecord(h, r, Record(30, "a")).ok());
  ASSERT_TRUE(StoreInsertRecord(h, r, Record(30, "b")).ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  const std::vector<uint8_t> good = ReadFileBytes(Path("T.DAT"));
  // The table has two slots, so 3 is the first impossible freed count; 0xFFFFFFFF is the largest
  // the field can hold.
  for (uint32_t free_count : {3u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> dat = good;
    put_u32le(&dat[4], free_count);
    WriteFileBytes(Path("T.DAT"), dat);
    EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrNeedsRebuild) << free_count;
    ASSERT_TRUE(StoreRebuildTable(Name(), 30, 0, KeyDescriptions{}, nullptr).ok()) << StoreError;
    ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
    EXPECT_EQ(StoreLiveCount(h), 2u);
    ASSERT_TRUE(StoreCloseTable(h).ok());
  }
}

// Header counts the file cannot hold are a fault for the checker, slot
// counts near 2^32 included (no wrap in the arithmetic).
TEST_F(TableTest, CheckerJudgesHeaderCountsAgainstTheFileSize) {
  TableHandle h = Make(30, {});
  uint32_t r = 0;
  ASSERT_TRUE(StoreInsertRecord(h, r, Record(30, "a")).ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  const std::vector<uint8_t> good = ReadFileBytes(Path("T.DAT"));
  EXPECT_TRUE(CheckTableFiles(Name()).empty());
  // The file holds one slot. At 0xFFFFFFFF, adding one for the header slot in 32 bits would give 0
  // and make the count look small enough.
  for (uint32_t slots : {2u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::vector<uint8_t> dat = good;
    put_u32le(&dat[8], slots);
    WriteFileBytes(Path("T.DAT"), dat);
    EXPECT_FALSE(CheckTableFiles(Name()).empty()) << slots;
  }
  // Slot 0 is the header, so a sound file has (slots + 1) * record length bytes: 3 slots of 30
  // need 120. A size of 75 holds the header, one slot and 15 bytes over.
  struct Case {
    uint32_t slots, free_count, record_length;
    uint64_t size;
    const char* fault;  // start of the fault text; "" when sound
  } cases[] = {
      {1, 0, 30, 60, ""},
      {3, 1, 30, 120, ""},
      {0xFFFFFFFFu, 0, 30, 60, "header counts 4294967295 slots, the file holds 1 slot"},
      {2, 0, 30, 75, "header counts 2 slots, the file holds 1 slot and part of one (cut short)"},
      {1, 2, 30, 60, "header counts 2 freed slots of 1 slot"},
      {0, 0, 30, 7, "the file (7 bytes) is shorter than its header slot (30 bytes)"},
      {0, 0, 0, 60, "header gives record length 0, below 21"},
  };
  for (const Case& c : cases) {
    const std::string got = DataHeaderFault(c.slots, c.free_count, c.record_length, c.size);
    EXPECT_EQ(got, c.fault) << c.slots << " " << c.size;
  }
}

}  // namespace
}  // namespace calvora
