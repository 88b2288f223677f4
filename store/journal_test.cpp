// The journal: its bytes, write-ahead, undo at once and at open, simulated
// crashes at every write point of a change, and I/O errors.
#include <cerrno>
#include <functional>

#include "platform/bytes.h"
#include "store/journal.h"
#include "store/pager.h"
#include "store/store_testing.h"
#include "store/table_block.h"

namespace calvora {
namespace {

using testing::ReadFileBytes;
using testing::Record;
using testing::WriteFileBytes;

constexpr uint32_t kRl = 40;

// What a table holds: every key's entries and every live record.
struct TableState {
  std::vector<std::vector<std::pair<std::string, uint32_t>>> keys;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> records;
  bool operator==(const TableState&) const = default;
};

class JournalTest : public testing::StoreTest {
 protected:
  TableState Capture(TableHandle h) {
    TableState s;
    for (int k = 1; k <= StoreKeyCount(h); ++k) s.keys.push_back(Entries(h, k));
    std::vector<uint8_t> head(kRl);
    EXPECT_TRUE(StoreReadRecord(h, 0, head).ok());
    const uint32_t slots = get_u32le(head.data() + 8);
    for (uint32_t r = 1; r <= slots; ++r) {
      std::vector<uint8_t> rec(kRl);
      EXPECT_TRUE(StoreReadRecord(h, r, rec).ok());
      if (get_u32le(rec.data()) == 0) s.records.emplace_back(r, rec);
    }
    return s;
  }

  std::vector<std::string> Files() { return {Path("T.DAT"), Path("T.IX"), Path("T.DIA")}; }
  std::vector<std::vector<uint8_t>> Snapshot() {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& f : Files()) out.push_back(ReadFileBytes(f));
    return out;
  }
  void Restore(const std::vector<std::vector<uint8_t>>& snap) {
    const auto files = Files();
    for (size_t i = 0; i < files.size(); ++i) WriteFileBytes(files[i], snap[i]);
  }

  // Table with keys (16, unique) and (30, equal), `n` records, key 1 of
  // record r is Text(r) and key 2 "same".
  TableHandle Filled(int n, bool journal = false) {
    TableHandle h = Make(kRl, {{16, false}, {30, true}}, journal);
    for (int i = 1; i <= n; ++i) {
      uint32_t r = 0;
      EXPECT_TRUE(StoreInsertRecord(h, r, Record(kRl, Text(i))).ok());
      EXPECT_TRUE(StoreInsertKey(h, 1, r, Text(i)).ok());
      EXPECT_TRUE(StoreInsertKey(h, 2, r, "same").ok());
    }
    return h;
  }
  static std::string Text(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "t%04d", i);
    return b;
  }

  // Crashes the change at each of its write points (whole and torn writes);
  // after each crash the reopened table must equal the state before or after
  // the change and be sound.
  void CrashAtEveryWrite(const std::function<void(TableHandle)>& change) {
    const auto snap = Snapshot();
    TableHandle h = nullptr;
    ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
    const TableState before = Capture(h);
    const int writes = testing::CountWrites([&] { change(h); });
    const TableState after = Capture(h);
    ASSERT_NE(before, after);
    ASSERT_TRUE(StoreCloseTable(h).ok());
    ASSERT_GT(writes, 0);
    testing::CutRun run;
    run.writes = writes;
    run.restore = [&] { Restore(snap); };
    TableHandle c = nullptr;
    run.prepare = [&] {
      if (!StoreOpenTable(c, Name(), true).ok()) _exit(2);
    };
    run.change = [&] { change(c); };
    run.check = [&](const testing::CutPoint& at) {
      TableHandle r = nullptr;
      ASSERT_TRUE(StoreOpenTable(r, Name(), true).ok()) << StoreError << " " << at.where;
      const TableState now = Capture(r);
      EXPECT_TRUE(now == before || now == after) << at.where;
      ExpectSound(r);
      EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);
      ASSERT_TRUE(StoreCloseTable(r).ok());
    };
    testing::CutAtEveryWrite(run);
    Restore(snap);
  }

  // Fails each write of the change in turn with `fail(n)`; the call must
  // report `undone` and leave the table as before.
  void FailEveryWrite(const std::function<uint16_t(TableHandle)>& change, uint16_t undone,
                      const std::function<void(int)>& fail) {
    TableHandle h = nullptr;
    ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
    const TableState before = Capture(h);
    const auto snap = Snapshot();
    FaultReset();
    ASSERT_EQ(change(h), 0);
    const int writes = FaultCallCount(FileOp::Write);
    ASSERT_TRUE(StoreCloseTable(h).ok());
    for (int n = 1; n <= writes; ++n) {
      Restore(snap);
      ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
      FaultReset();
      fail(n);
      const uint16_t code = change(h);
      FaultReset();
      // The cut-back itself is no change of the table: a failure there leaves
      // the change done with the journal to be cut at the next open.
      if (code == 0) continue;
      EXPECT_EQ(code, undone) << "write " << n;
      EXPECT_EQ(Capture(h), before) << "write " << n;
      ExpectSound(h);
      ASSERT_TRUE(StoreCloseTable(h).ok());
      ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
      EXPECT_EQ(Capture(h), before) << "write " << n;
      ASSERT_TRUE(StoreCloseTable(h).ok());
    }
    Restore(snap);
  }
};

TEST_F(JournalTest, JournalIsOneByteAfterEveryChange) {
  TableHandle h = Filled(3, true);
  uint32_t r = 0;
  ASSERT_TRUE(StoreInsertRecord(h, r, Record(kRl, "x")).ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);
  ASSERT_TRUE(StoreFreeRecord(h, 2).ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);
  ASSERT_TRUE(StoreRemoveKey(h, 1, 2, Text(2)).ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);
  EXPECT_EQ(StoreInsertKey(h, 1, 3, Text(3)).code(), kErrDuplicateKey);
  EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);  // kept at close
}

// A leaf split under a parent journals the leaf, the parent and the key
// header (relink -2: the new page extends the file). Read from a journal left
// by a crash at the last write of the change.
TEST_F(JournalTest, LeafSplitJournalsLeafParentAndHeader) {
  TableHandle h = Make(kRl, {{8, false}}, false);
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, i + 1, Text(i * 2)).ok());
  // Fill both leaves to 62 so the next insertion into the right one splits.
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, 100 + i, Text(i * 2 + 1)).ok());
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, 200 + i, Text(200 + i)).ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
  FaultReset();
  ASSERT_TRUE(StoreInsertKey(h, 1, 999, Text(300)).ok());
  const int writes = FaultCallCount(FileOp::Write);
  KeyStats st;
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  EXPECT_EQ(st.pages_taken, 4u);
  ASSERT_TRUE(StoreRemoveKey(h, 1, 999, Text(300)).ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  // Build the same tree again and crash at the change's last write, so that
  // its journal stays on disk.
  h = Make(kRl, {{8, false}}, false);
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, i + 1, Text(i * 2)).ok());
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, 100 + i, Text(i * 2 + 1)).ok());
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, 200 + i, Text(200 + i)).ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  const int code = testing::RunInChild([&] {
    TableHandle c = nullptr;
    if (!StoreOpenTable(c, Name(), true).ok()) _exit(2);
    FaultReset();
    FaultCrashAtWrite(writes);
    StoreInsertKey(c, 1, 999, Text(300));
    _exit(3);
  });
  ASSERT_EQ(code, kFaultCrashExit);
  const std::vector<uint8_t> j = ReadFileBytes(Path("T.DIA"));
  const uint32_t item = 8 + 9;
  size_t pos = 1;
  std::vector<uint32_t> pages;
  int headers = 0;
  while (pos + 2 <= j.size()) {
    const uint16_t word = get_u16le(&j[pos]);
    if (word == 1000) {
      EXPECT_EQ(get_u16le(&j[pos + 2]), 1);
      EXPECT_EQ(get_i32le(&j[pos + 30]), -2);
      EXPECT_EQ(get_u32le(&j[pos + 4 + 8]), 3u);  // pages taken before the change
      ++headers;
      pos += 34;
    } else {
      ASSERT_GE(word, 1);
      ASSERT_LE(word, 62);
      pages.push_back(get_u32le(&j[pos + 6 + word * item]));
      pos += 14 + word * item;
    }
  }
  EXPECT_EQ(pos, j.size());
  EXPECT_EQ(headers, 1);
  EXPECT_EQ(pages, (std::vector<uint32_t>{2, 3}));  // the right leaf, then the root
  TableHandle r = nullptr;
  ASSERT_TRUE(StoreOpenTable(r, Name(), true).ok());
  uint32_t got = 0;
  EXPECT_EQ(StoreLookupKey(r, 1, got, Text(300)).code(), kErrLookupNotFound);
  ExpectSound(r);
  StoreCloseTable(r);
}

TEST_F(JournalTest, UnknownRecordWordFailsTheOpen) {
  TableHandle h = Filled(2, true);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  WriteFileBytes(Path("T.DIA"), {0, 0x88, 0x13, 0, 0});  // word 5000
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrUndoFailed);
  EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 5u);  // kept for the next open
  // An end record stops the undo; what follows is not read.
  WriteFileBytes(Path("T.DIA"), {0, 0xD0, 0x07, 0x88, 0x13});
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
  EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);
  StoreCloseTable(h);
}

TEST_F(JournalTest, CrashDuringRecordInsertion) {
  TableHandle h = Filled(4);
  ASSERT_TRUE(StoreFreeRecord(h, 2).ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  CrashAtEveryWrite([](TableHandle t) {  // reuses slot 2
    uint32_t r = 0;
    StoreInsertRecord(t, r, Record(kRl, "new"));
  });
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
  uint32_t r = 0;
  ASSERT_TRUE(StoreInsertRecord(h, r, Record(kRl, "fill")).ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  CrashAtEveryWrite([](TableHandle t) {  // extends the file
    uint32_t n = 0;
    StoreInsertRecord(t, n, Record(kRl, "new2"));
  });
}

TEST_F(JournalTest, CrashDuringRecordFreeing) {
  TableHandle h = Filled(4);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  CrashAtEveryWrite([](TableHandle t) { StoreFreeRecord(t, 3); });
}

TEST_F(JournalTest, CrashDuringKeyInsertionWithSplits) {
  TableHandle h = Filled(62);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  CrashAtEveryWrite([](TableHandle t) { StoreInsertKey(t, 1, 63, Text(63)); });
  CrashAtEveryWrite([](TableHandle t) { StoreInsertKey(t, 2, 63, "same"); });
}

// A split that takes its first page from the free chain (the header record
// carries the link to put back) and its second by extending the file.
TEST_F(JournalTest, CrashDuringSplitReusingFreePages) {
  TableHandle h = Filled(63);
  ASSERT_TRUE(StoreRemoveKey(h, 1, 0, Text(5)).ok());  // merge: two pages freed
  KeyStats st;
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  ASSERT_EQ(st.free_pages, 2u);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  CrashAtEveryWrite([](TableHandle t) { StoreInsertKey(t, 1, 5, Text(5)); });
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
  ASSERT_TRUE(StoreInsertKey(h, 1, 5, Text(5)).ok());
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  EXPECT_EQ(st.free_pages, 1u);   // one page from the chain,
  EXPECT_EQ(st.pages_taken, 4u);  // the other from the end of the file
  ExpectSound(h);
  StoreCloseTable(h);
}

TEST_F(JournalTest, CrashDuringKeyRemovalWithMerge) {
  TableHandle h = Filled(63);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  CrashAtEveryWrite([](TableHandle t) { StoreRemoveKey(t, 1, 0, Text(5)); });
  CrashAtEveryWrite([](TableHandle t) { StoreRemoveKey(t, 2, 40, "same"); });
}

TEST_F(JournalTest, DiskFullAndDriveNotReadyAreUndone) {
  TableHandle h = Filled(62);
  ASSERT_TRUE(StoreFreeRecord(h, 7).ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  const auto full = [](int n) { FaultShortWriteNth(n, 0); };
  const auto not_ready = [](int n) { FaultFailNth(FileOp::Write, n, ENXIO); };
  for (const auto& fail : {std::function<void(int)>(full), std::function<void(int)>(not_ready)}) {
    FailEveryWrite([](TableHandle t) { return StoreInsertKey(t, 1, 63, Text(63)).code(); },
                   kErrInsertKeyUndone, fail);
    FailEveryWrite([](TableHandle t) { return StoreRemoveKey(t, 1, 0, Text(9)).code(); }, kErrRemoveKeyUndone,
                   fail);
    FailEveryWrite(
        [](TableHandle t) {
          uint32_t r = 0;
          return StoreInsertRecord(t, r, Record(kRl, "n")).code();
        },
        kErrInsertRecordUndone, fail);
    FailEveryWrite([](TableHandle t) { return StoreFreeRecord(t, 3).code(); }, kErrFreeRecordUndone, fail);
  }
}

// The mark around a group of changes: on disk from the group's first change
// (in a record change's own header write, else written first), kept by the
// undo of a failed change in the group, gone when the group is cleared.
TEST_F(JournalTest, ModifiedMarkBracketsAGroupOfChanges) {
  TableHandle h = Filled(5, true);
  const auto mark = [&] { return ReadFileBytes(Path("T.DAT"))[20]; };
  struct Case {
    const char* name;
    std::function<StoreStatus(TableHandle)> first;
  } cases[] = {
      {"record insertion",
       [](TableHandle t) {
         uint32_t r = 0;
         return StoreInsertRecord(t, r, Record(kRl, "new"));
       }},
      {"key insertion", [](TableHandle t) { return StoreInsertKey(t, 2, 1, "other"); }},
      {"record rewrite", [](TableHandle t) { return StoreWriteRecord(t, 2, Record(kRl, "again")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StoreSetModifiedMark(h).ok());
    EXPECT_EQ(mark(), 0);
    ASSERT_TRUE(c.first(h).ok());
    EXPECT_EQ(mark(), 1);
    FaultReset();
    FaultShortWriteNth(2, 0);  // the freeing's header write
    EXPECT_EQ(StoreFreeRecord(h, 4).code(), kErrFreeRecordUndone);
    FaultReset();
    EXPECT_EQ(mark(), 1);
    ASSERT_TRUE(StoreClearModifiedMark(h).ok());
    EXPECT_EQ(mark(), 0);
    EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);
  }
  // A group never cleared leaves the table to be rebuilt.
  ASSERT_TRUE(StoreSetModifiedMark(h).ok());
  ASSERT_TRUE(StoreRemoveKey(h, 2, 1, "other").ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrNeedsRebuild);
}

TEST_F(JournalTest, WithoutJournalErrorsKeepTheirCodes) {
  TableHandle h = Filled(3);
  FaultReset();
  FaultShortWriteNth(1, 0);
  EXPECT_EQ(StoreWriteRecord(h, 1, Record(kRl, "x")).code(), kErrWriteIncomplete);
  FaultReset();
  FaultFailNth(FileOp::Write, 1, ENXIO);
  uint32_t r = 0;
  EXPECT_EQ(StoreInsertRecord(h, r, Record(kRl, "y")).code(), kErrDriveNotReady);
  FaultReset();
  EXPECT_EQ(StoreLiveCount(h), 3u);  // the slot was given back
  FaultFailNth(FileOp::Read, 1, EIO);
  std::vector<uint8_t> buf(kRl);
  EXPECT_EQ(StoreReadRecord(h, 1, buf).code(), kErrOtherDos);
  FaultReset();
  StoreCloseTable(h);
}

// A failed freeing after the slot's link was written: the undo puts the
// header back and the record must not look freed.
TEST_F(JournalTest, UndoneFreeingLeavesTheRecordLive) {
  TableHandle h = Filled(4, true);
  ASSERT_TRUE(StoreFreeRecord(h, 1).ok());
  const std::vector<uint8_t> head_before = ReadFileBytes(Path("T.DAT"));
  FaultReset();
  FaultShortWriteNth(3, 0);  // journal record, link, then the header write fails
  EXPECT_EQ(StoreFreeRecord(h, 3).code(), kErrFreeRecordUndone);
  FaultReset();
  std::vector<uint8_t> rec(kRl);
  ASSERT_TRUE(StoreReadRecord(h, 3, rec).ok());
  EXPECT_EQ(get_u32le(rec.data()), 0u);
  EXPECT_EQ(ReadFileBytes(Path("T.DAT")), head_before);
  ExpectSound(h);
  // Freeing it again works and the chain is 3 -> 1.
  ASSERT_TRUE(StoreFreeRecord(h, 3).ok());
  ASSERT_TRUE(StoreReadRecord(h, 3, rec).ok());
  EXPECT_EQ(get_i32le(rec.data()), 1);
  ExpectSound(h);
  StoreCloseTable(h);
}

// Under the journal only the first page of a change comes from the free
// chain; an undo then restores the chain exactly.
TEST_F(JournalTest, OnlyTheFirstPageOfAChangeComesFromTheFreeChain) {
  TableHandle h = Filled(200);
  for (int i = 1; i <= 200; ++i) ASSERT_TRUE(StoreRemoveKey(h, 1, 0, Text(i)).ok());
  KeyStats st;
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  ASSERT_GE(st.free_pages, 3u);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
  store::BeginChange(*h, 1);
  uint32_t a = 0, b = 0;
  ASSERT_TRUE(store::TakePage(*h, 1, a));
  ASSERT_TRUE(store::TakePage(*h, 1, b));
  EXPECT_LE(a, st.pages_taken);  // from the free chain
  EXPECT_EQ(b, st.pages_taken + 1);
  EXPECT_EQ(h->keys[1].h.free_count, st.free_pages - 1);
  EXPECT_FALSE(store::EndChange(*h, false, kErrInsertKeyUndone));
  EXPECT_EQ(StoreError, kErrInsertKeyUndone);
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  ExpectSound(h);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
  ExpectSound(h);
  // Refilling the key uses every free page again without damage.
  for (int i = 1; i <= 200; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, i, Text(i)).ok());
  ExpectSound(h);
  StoreCloseTable(h);
}

// The forced writes of each change, and what each one is for. A record or
// key change forces the journal before the first before-image is written
// over, then the file it changed, then the journal cut back; a group under
// the modified mark adds one for the cleared mark. A file with nothing
// written since its last forced write is not forced again: the removal
// forces its journal before the first freed page's link is written, not
// again before the second one's nor at its end. (Cut at any write, these
// changes stay whole: the crash tests above.)
TEST_F(JournalTest, ForcedWritesOfEachChange) {
  TableHandle h = Filled(63, true);  // key 1: a root over two leaves of 31
  const struct Case {
    const char* what;
    std::function<StoreStatus()> change;
    int forced;
  } cases[] = {
      {"record insertion",
       [&] {
         uint32_t r = 0;
         return StoreInsertRecord(h, r, Record(kRl, "new"));
       },
       3},
      {"key insertion into a leaf", [&] { return StoreInsertKey(h, 2, 64, "same"); }, 3},
      {"key removal merging the leaves and freeing the root",
       [&] { return StoreRemoveKey(h, 1, 0, Text(5)); }, 3},
      {"record freeing", [&] { return StoreFreeRecord(h, 7); }, 3},
      {"record rewrite", [&] { return StoreWriteRecord(h, 2, Record(kRl, "again")); }, 1},
      {"a record and its two keys under the mark",
       [&] {
         uint32_t r = 0;
         StoreSetModifiedMark(h);
         EXPECT_TRUE(StoreInsertRecord(h, r, Record(kRl, "grouped")).ok());
         EXPECT_TRUE(StoreInsertKey(h, 1, r, "grouped").ok());
         EXPECT_TRUE(StoreInsertKey(h, 2, r, "grouped").ok());
         return StoreClearModifiedMark(h);
       },
       3 + 3 + 3 + 1},
  };
  for (const Case& c : cases) {
    FaultReset();
    ASSERT_TRUE(c.change().ok()) << c.what;
    EXPECT_EQ(FaultCallCount(FileOp::Commit), c.forced) << c.what;
  }
  FaultReset();
  ExpectSound(h);
  StoreCloseTable(h);
}

// A full disk that cuts the journal flush inside a record: the complete
// records before it are undone and the change reports its undone code.
TEST_F(JournalTest, JournalRecordCutShortByAFullDiskIsUndone) {
  TableHandle h = Filled(5);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  const uint32_t page = 14 + 5 * (16 + 9);  // the root's record: 5 items of key 1
  struct Case {
    const char* change;
    uint32_t cut;
    uint16_t undone;
  };
  const Case cases[] = {
      {"insert key", 2, kErrInsertKeyUndone},         {"insert key", 6, kErrInsertKeyUndone},
      {"insert key", 10, kErrInsertKeyUndone},        {"insert key", page + 6, kErrInsertKeyUndone},
      {"remove key", page + 20, kErrRemoveKeyUndone}, {"remove key", 10, kErrRemoveKeyUndone},
      {"insert record", 6, kErrInsertRecordUndone},   {"insert record", 20, kErrInsertRecordUndone},
      {"free record", 6, kErrFreeRecordUndone},       {"free record", 20, kErrFreeRecordUndone},
  };
  const auto snap = Snapshot();
  for (const Case& c : cases) {
    Restore(snap);
    ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
    const TableState before = Capture(h);
    FaultReset();
    FaultShortWriteNth(1, c.cut);
    const std::string change = c.change;
    uint32_t r = 0;
    uint16_t code = 0;
    if (change == "insert key") code = StoreInsertKey(h, 1, 6, Text(6)).code();
    if (change == "remove key") code = StoreRemoveKey(h, 1, 2, Text(2)).code();
    if (change == "insert record") code = StoreInsertRecord(h, r, Record(kRl, "n")).code();
    if (change == "free record") code = StoreFreeRecord(h, 3).code();
    FaultReset();
    EXPECT_EQ(code, c.undone) << change << " cut " << c.cut;
    EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u) << change << " cut " << c.cut;
    EXPECT_EQ(Capture(h), before) << change << " cut " << c.cut;
    ASSERT_TRUE(StoreCloseTable(h).ok());
  }
  Restore(snap);
}

// An insertion that added a slot and was undone, at once (a failure after the
// record write) or at the next open (a crash): the record is gone for good,
// also for a rebuild, which reads slots to the end of the file.
TEST_F(JournalTest, UndoneInsertionStaysGoneAfterARebuild) {
  TableHandle h = Filled(3);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  const auto snap = Snapshot();
  const size_t dat_size = ReadFileBytes(Path("T.DAT")).size();
  // Writes of the insertion: journal (1), record (2), header (3); commits:
  // journal (1), data file (2).
  struct Case {
    const char* what;
    std::function<void()> arm;
    bool crash;
  };
  const Case cases[] = {
      {"data commit fails", [] { FaultFailNth(FileOp::Commit, 2, EIO); }, false},
      {"header write fails", [] { FaultShortWriteNth(3, 0); }, false},
      {"crash at header write", [] { FaultCrashAtWrite(3); }, true},
      {"torn record write", [] { FaultTornCrashAtWrite(2, 7); }, true},
  };
  const auto rebuild = [this] {
    KeyDescriptions kd;
    kd.Set(1, 16, false);
    kd.Set(2, 30, true);
    return StoreRebuildTable(Name(), kRl, 2, kd, [](std::span<const uint8_t> r, int k) {
      return k == 1 ? std::string(reinterpret_cast<const char*>(r.data() + 4), 5) : std::string("same");
    });
  };
  for (const Case& c : cases) {
    Restore(snap);
    const auto insert = [&] {
      TableHandle t = nullptr;
      if (!StoreOpenTable(t, Name(), true).ok()) return uint16_t{2};
      FaultReset();
      c.arm();
      uint32_t r = 0;
      const uint16_t code = StoreInsertRecord(t, r, Record(kRl, "gone")).code();
      FaultReset();
      StoreCloseTable(t);
      return code;
    };
    if (c.crash) {
      ASSERT_EQ(testing::RunInChild([&] { _exit(insert()); }), kFaultCrashExit) << c.what;
    } else {
      ASSERT_EQ(insert(), kErrInsertRecordUndone) << c.what;
    }
    ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok()) << c.what;
    EXPECT_EQ(StoreLiveCount(h), 3u) << c.what;
    ASSERT_TRUE(StoreCloseTable(h).ok());
    EXPECT_EQ(ReadFileBytes(Path("T.DAT")).size(), dat_size) << c.what;
    ASSERT_TRUE(rebuild().ok()) << c.what;
    ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
    EXPECT_EQ(StoreLiveCount(h), 3u) << c.what;
    EXPECT_EQ(Entries(h, 1).size(), 3u) << c.what;
    ASSERT_TRUE(StoreCloseTable(h).ok());
  }
  Restore(snap);
}

// A stale slot beyond the count (left before the undo marked insertions) is
// not the file's last: the undo marks the new one freed instead of cutting.
TEST_F(JournalTest, UndoneInsertionBeforeAStaleSlotIsMarkedFreed) {
  TableHandle h = Filled(3);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  std::vector<uint8_t> dat = ReadFileBytes(Path("T.DAT"));
  const size_t size = dat.size();
  const std::vector<uint8_t> stale = Record(kRl, "stale");
  dat.resize(size + kRl);  // slot 4, which the insertion takes; slot 5 stale
  dat.insert(dat.end(), stale.begin(), stale.end());
  WriteFileBytes(Path("T.DAT"), dat);
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
  FaultReset();
  FaultShortWriteNth(3, 0);
  uint32_t r = 0;
  EXPECT_EQ(StoreInsertRecord(h, r, Record(kRl, "gone")).code(), kErrInsertRecordUndone);
  FaultReset();
  ASSERT_TRUE(StoreCloseTable(h).ok());
  dat = ReadFileBytes(Path("T.DAT"));
  ASSERT_EQ(dat.size(), size + 2 * kRl);
  EXPECT_EQ(get_i32le(&dat[size]), -1);  // slot 4, the undone insertion
}

}  // namespace
}  // namespace calvora
