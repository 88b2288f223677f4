/*
 * Runs inserts, rewrites, removals and batch inserts against real table files and checks that
 * records and keys still agree afterwards. The fixture keeps one appointments table open in h_,
 * and the tests close and reopen it when they want the files judged rather than the open handle.
 * The first three tests cover plain results and refusals. The last two arm a write fault, run a
 * change, clear the fault, reopen the table and audit it, moving the fault further along on each
 * pass.
 */
#include "records/record_writer.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "records/appt_record.h"
#include "records/data_set.h"
#include "records/key_audit.h"
#include "records/project_record.h"
#include "records/table_fixture.h"
#include "store/table_check.h"

namespace calvora {
namespace {

constexpr DayNumber kDay = 143175;

// The stamp is built from kDay and n, not from `day`, so a record keeps its key 1 whatever day or
// project it is given. Calling this again with the same n therefore finds the stored record, and
// two different n never collide.
ApptRecord Appt(int n, DayNumber day, const std::string& project) {
  ApptRecord r = ApptRecord::Blank("CMP" + DateSortKey(kDay) + TimeSortKey(n));
  r.SetDate(day);
  r.SetStartTime(n * 900);
  r.SetProject(project);
  r.SetTopic("topic " + std::to_string(n));
  return r;
}

class RecordWriterTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    ASSERT_TRUE(OpenTable(TableId::Appts, h_).ok());
  }
  // GoogleTest calls this even when the ASSERT in SetUp failed, so h_ may still be null here.
  void TearDown() override {
    if (h_) StoreCloseTable(h_);
    TableFixture::TearDown();
  }
  uint32_t Insert(const ApptRecord& r) {
    uint32_t no = 0;
    // A function that returns a value cannot use ASSERT, so a failed insert is recorded, 0 is
    // returned and the test goes on.
    EXPECT_TRUE(InsertWithKeys(h_, TableId::Appts, r.bytes(), no).ok());
    return no;
  }
  // Faults of the open table (structure, then records against keys).
  std::vector<std::string> Faults(TableHandle h, TableId id, uint32_t& live) {
    std::vector<std::string> f = CheckTable(h);
    // Keys are audited only when the structure is sound. Otherwise `live` keeps the caller's old
    // value, so look at the returned faults before trusting it.
    if (f.empty()) f = AuditKeys(h, id, live);
    return f;
  }
  bool Lookup(int key, const std::string& text, uint32_t& no) {
    return StoreLookupKey(h_, key, no, text).ok();
  }
  TableHandle h_ = nullptr;
};

TEST_F(RecordWriterTest, InsertRewriteRemoveKeepEveryKey) {
  ApptRecord a = Appt(1, kDay, "ALPHA");
  ApptRecord b = Appt(2, kDay, "BETA");
  uint32_t na = Insert(a);
  Insert(b);
  uint32_t live = 0;
  EXPECT_EQ(Faults(h_, TableId::Appts, live), std::vector<std::string>{});
  EXPECT_EQ(live, 2u);

  // The copy keeps the stamp, so key 1 stays the same and only keys built from the changed fields
  // are replaced.
  ApptRecord a2 = a;
  a2.SetDate(kDay + 1);
  a2.SetProject("GAMMA");
  ASSERT_TRUE(RewriteWithKeys(h_, TableId::Appts, a.bytes(), a2.bytes()).ok());
  uint32_t no = 0;
  EXPECT_FALSE(Lookup(3, a.Key(3), no));
  ASSERT_TRUE(Lookup(3, a2.Key(3), no));
  // The same record number shows that the record was overwritten in its slot, not removed and
  // stored anew.
  EXPECT_EQ(no, na);
  ASSERT_TRUE(Lookup(2, a2.Key(2), no));
  EXPECT_EQ(no, na);
  std::vector<uint8_t> stored(ApptRecord::kLength);
  ASSERT_TRUE(StoreReadRecord(h_, na, stored).ok());
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), a2.bytes().begin()));

  ASSERT_TRUE(RemoveWithKeys(h_, TableId::Appts, a2.bytes()).ok());
  EXPECT_EQ(Faults(h_, TableId::Appts, live), std::vector<std::string>{});
  EXPECT_EQ(live, 1u);
  EXPECT_FALSE(Lookup(1, a.Key(1), no));
}

TEST_F(RecordWriterTest, ChangesToARecordNotFoundWriteNothing) {
  ApptRecord a = Appt(1, kDay, "ALPHA");
  Insert(a);
  // No record with n = 9 was inserted, so the lookup of key 1 fails before either call makes a
  // change.
  ApptRecord ghost = Appt(9, kDay, "X");
  EXPECT_EQ(RewriteWithKeys(h_, TableId::Appts, ghost.bytes(), a.bytes()).code(), kErrLookupNotFound);
  EXPECT_EQ(RemoveWithKeys(h_, TableId::Appts, ghost.bytes()).code(), kErrLookupNotFound);
  EXPECT_FALSE(StoreOK);
  EXPECT_EQ(StoreLiveCount(h_), 1u);
  std::vector<uint8_t> short_record(100, 0);
  uint32_t no = 0;
  EXPECT_EQ(InsertWithKeys(h_, TableId::Appts, short_record, no).code(), kErrBufferTooSmall);
}

TEST_F(RecordWriterTest, ProjectCodeCannotMoveOntoATakenCode) {
  TableHandle p = nullptr;
  ASSERT_TRUE(OpenTable(TableId::Projects, p).ok());
  ProjectRecord alpha, beta;
  alpha.SetCode("ALPHA");
  beta.SetCode("BETA");
  uint32_t na = 0, nb = 0;
  ASSERT_TRUE(InsertWithKeys(p, TableId::Projects, alpha.bytes(), na).ok());
  ASSERT_TRUE(InsertWithKeys(p, TableId::Projects, beta.bytes(), nb).ok());
  ProjectRecord moved = alpha;
  moved.SetCode("BETA");
  // The refusal comes before the first write, so alpha is still stored under ALPHA and the rewrite
  // to DELTA below can find it.
  EXPECT_EQ(RewriteWithKeys(p, TableId::Projects, alpha.bytes(), moved.bytes()).code(), kErrDuplicateKey);
  moved.SetCode("DELTA");
  ASSERT_TRUE(RewriteWithKeys(p, TableId::Projects, alpha.bytes(), moved.bytes()).ok());
  uint32_t no = 0;
  EXPECT_FALSE(StoreLookupKey(p, 1, no, "ALPHA").ok());
  ASSERT_TRUE(StoreLookupKey(p, 1, no, "DELTA").ok());
  EXPECT_EQ(no, na);
  uint32_t live = 0;
  EXPECT_EQ(Faults(p, TableId::Projects, live), std::vector<std::string>{});
  StoreCloseTable(p);
}

// A file write fails at every point of each change in turn: the change
// reports the failure and the table, closed and checked afresh, is as before.
TEST_F(RecordWriterTest, AFailedWriteAnywhereLeavesTheTableAsBefore) {
  ApptRecord base = Appt(1, kDay, "ALPHA");
  Insert(base);
  // Together with `base` this makes 69 records, spread over three days by i % 3.
  for (int i = 2; i < 70; ++i) Insert(Appt(i, kDay + i % 3, "P" + std::to_string(i)));
  ApptRecord fresh = Appt(80, kDay, "NEW");
  ApptRecord changed = base;
  changed.SetDate(kDay + 5);
  changed.SetProject("OMEGA");
  // The changes build on each other and must stay in this order: the insert takes 69 records to
  // 70, the rewrite turns `base` into `changed`, and the removal finds `changed` and leaves 69.
  struct Change {
    const char* name;
    std::function<StoreStatus()> run;
    uint32_t live_after;
  } changes[] = {
      {"insert",
       [&] {
         uint32_t n = 0;
         return InsertWithKeys(h_, TableId::Appts, fresh.bytes(), n);
       },
       70},
      {"rewrite", [&] { return RewriteWithKeys(h_, TableId::Appts, base.bytes(), changed.bytes()); }, 70},
      {"remove", [&] { return RemoveWithKeys(h_, TableId::Appts, changed.bytes()); }, 69},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    uint32_t live_before = StoreLiveCount(h_);
    bool done = false;
    // Each pass fails a later write until the change succeeds. That can happen while a fault still
    // strikes, because a mark that cannot be cleared does not fail the action. The limit of 200
    // only stops an endless loop, and the check on `done` below then reports it.
    for (int n = 1; n < 200 && !done; ++n) {
      FaultReset();
      FaultFailNth(FileOp::Write, n, ENOSPC);
      StoreStatus s = c.run();
      // Disarmed before the close, so that a fault not yet reached cannot strike the closing or
      // the checks.
      FaultReset();
      done = s.ok();
      if (!done) {
        EXPECT_FALSE(StoreOK) << "write " << n;
        EXPECT_EQ(StoreError, s.code());
      }
      ASSERT_TRUE(StoreCloseTable(h_).ok());
      // As the planner opens it: a mark left by a failed clear rebuilds.
      TableHandle ro = nullptr;
      ASSERT_TRUE(OpenTable(TableId::Appts, ro).ok()) << "write " << n;
      uint32_t live = 0;
      EXPECT_EQ(Faults(ro, TableId::Appts, live), std::vector<std::string>{}) << "write " << n;
      EXPECT_EQ(live, done ? c.live_after : live_before) << "write " << n;
      StoreCloseTable(ro);
      // The lambdas reach h_ through the fixture, so the next pass uses this new handle.
      ASSERT_TRUE(StoreOpenTable(h_, "APPTS", true).ok());
    }
    EXPECT_TRUE(done);
  }
}

// A run of new records, under the journal and in a batch, with freed slots
// to take first: stored whole, or, when a write fails anywhere (a disk that
// fills up part-way), exactly the first `done` of them are in the table
// with all their keys, as a check after the next open (a rebuild for a cut
// batch) finds it.
TEST_F(RecordWriterTest, ARunOfNewRecordsIsStoredWholeOrItsFirstDone) {
  // The table opened by SetUp has to be closed first, since `base` deletes its files.
  StoreCloseTable(h_);
  std::vector<uint8_t> run;
  const size_t count = 30;
  for (size_t i = 0; i < count; ++i) {
    // Numbers 100 to 129 stay clear of the 1 to 20 used by the base table, so no stamp is taken
    // already.
    ApptRecord r = Appt(100 + static_cast<int>(i), kDay + 7, "RUN");
    run.insert(run.end(), r.bytes().begin(), r.bytes().end());
  }
  // The table before each try: 20 records, 3 of them removed again.
  const auto base = [&](bool batch) {
    for (const char* f : {"APPTS.DAT", "APPTS.IDX"}) std::filesystem::remove(f);
    ASSERT_TRUE(OpenTableForBatch(TableId::Appts, h_).ok());
    for (int i = 1; i <= 20; ++i) Insert(Appt(i, kDay + i % 3, "P" + std::to_string(i)));
    for (int i : {5, 11, 17}) {
      ASSERT_TRUE(RemoveWithKeys(h_, TableId::Appts, Appt(i, kDay + i % 3, "P" + std::to_string(i)).bytes()).ok());
    }
    ASSERT_TRUE(StoreFlushTable(h_).ok());
    StoreCloseTable(h_);
    ASSERT_TRUE((batch ? OpenTableForBatch(TableId::Appts, h_) : OpenTable(TableId::Appts, h_)).ok());
    // Last step of the setup, so that write counts and fault positions start at the run itself.
    FaultReset();
  };
  for (bool batch : {false, true}) {
    base(batch);
    size_t done = 0;
    ASSERT_TRUE(InsertManyWithKeys(h_, TableId::Appts, run, count, done).ok());
    EXPECT_EQ(done, count);
    // Read before the close, whose own writes must not be counted as writes of the run.
    const int writes = FaultCallCount(FileOp::Write);
    StoreCloseTable(h_);
    // Under the journal only every fifth write is tried (1, 6, 11 and so on); in a batch each one
    // is.
    for (int n = 1; n <= writes; n += batch ? 1 : 5) {
      SCOPED_TRACE((batch ? "batch, write " : "journal, write ") + std::to_string(n) + " of " +
                   std::to_string(writes));
      base(batch);
      FaultShortWriteNth(n, 5);
      StoreStatus s = InsertManyWithKeys(h_, TableId::Appts, run, count, done);
      FaultReset();
      if (s.ok()) {
        EXPECT_EQ(done, count);
        if (batch) { EXPECT_TRUE(StoreFlushTable(h_).ok()); }
        StoreCloseTable(h_);
      } else {
        EXPECT_LT(done, count);
        if (batch) {
          // Abandoned instead of closed, so the open below meets the files as an interrupted batch
          // leaves them.
          StoreAbandonTable(h_);
        } else {
          StoreCloseTable(h_);
        }
      }
      ASSERT_TRUE(OpenTable(TableId::Appts, h_).ok());
      uint32_t live = 0;
      EXPECT_EQ(Faults(h_, TableId::Appts, live), std::vector<std::string>{});
      // The base holds 20 - 3 = 17 records, so a run that stops at done = 12 must give 29.
      EXPECT_EQ(live, 17 + done);
      for (size_t i = 0; i < count; ++i) {
        ApptRecord r;
        r.Assign(std::span<const uint8_t>(run).subspan(i * ApptRecord::kLength, ApptRecord::kLength));
        uint32_t no = 0;
        // The count alone could hide a wrong selection. With done = 12, records 0 to 11 must be
        // found by stamp and 12 to 29 must not.
        EXPECT_EQ(Lookup(kKeyStamp, BuildTableKey(TableId::Appts, r.bytes(), kKeyStamp), no), i < done) << i;
      }
      StoreCloseTable(h_);
    }
  }
}

}  // namespace
}  // namespace calvora
