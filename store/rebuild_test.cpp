#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>

#include "platform/bytes.h"
#include "platform/exit_chain.h"
#include "store/store_testing.h"

namespace calvora {
namespace {

using testing::Exists;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

constexpr uint32_t kRl = 24;

// Record: link (4), key 1 text (6 bytes, blank padded), key 2 text (6), rest.
std::vector<uint8_t> Rec(const std::string& k1, const std::string& k2) {
  std::vector<uint8_t> r(kRl, 0);
  for (size_t i = 0; i < 6; ++i) r[4 + i] = i < k1.size() ? static_cast<uint8_t>(k1[i]) : ' ';
  for (size_t i = 0; i < 6; ++i) r[10 + i] = i < k2.size() ? static_cast<uint8_t>(k2[i]) : ' ';
  return r;
}

std::string Field(std::span<const uint8_t> r, size_t at) {
  std::string s(reinterpret_cast<const char*>(r.data() + at), 6);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Build(std::span<const uint8_t> r, int key) { return Field(r, key == 1 ? 4 : 10); }

class RebuildTest : public testing::StoreTest {
 protected:
  KeyDescriptions Keys() {
    KeyDescriptions kd;
    kd.Set(1, 6, false);
    kd.Set(2, 6, false);
    return kd;
  }
  // A table holding `recs` (without keys), then slots `freed` freed.
  void Prepare(const std::vector<std::vector<uint8_t>>& recs, const std::vector<uint32_t>& freed) {
    ASSERT_TRUE(StoreCreateTable(Name(), kRl, 2, Keys()).ok());
    TableHandle h = nullptr;
    ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
    for (const auto& r : recs) {
      uint32_t n = 0;
      ASSERT_TRUE(StoreInsertRecord(h, n, r).ok());
    }
    for (uint32_t f : freed) ASSERT_TRUE(StoreFreeRecord(h, f).ok());
    ASSERT_TRUE(StoreCloseTable(h).ok());
  }
  StoreStatus Rebuild() { return StoreRebuildTable(Name(), kRl, 2, Keys(), Build); }

  // Records in use in slot order, as key-1 texts; with their key entries checked.
  std::vector<std::string> Contents() {
    TableHandle h = nullptr;
    EXPECT_TRUE(StoreOpenTable(h, Name(), true).ok()) << StoreError;
    if (h == nullptr) return {};
    ExpectSound(h);
    std::vector<std::string> out;
    std::vector<uint8_t> head(kRl);
    StoreReadRecord(h, 0, head);
    const uint32_t slots = get_u32le(head.data() + 8);
    for (uint32_t r = 1; r <= slots; ++r) {
      std::vector<uint8_t> rec(kRl);
      StoreReadRecord(h, r, rec);
      if (get_u32le(rec.data()) != 0) continue;
      out.push_back(Field(rec, 4));
      for (int k = 1; k <= 2; ++k) {
        uint32_t got = 0;
        EXPECT_TRUE(StoreLookupKey(h, k, got, Build(rec, k)).ok());
        EXPECT_EQ(got, r);
      }
    }
    EXPECT_EQ(Entries(h, 1).size(), out.size());
    EXPECT_EQ(Entries(h, 2).size(), out.size());
    StoreCloseTable(h);
    return out;
  }
};

using Texts = std::vector<std::string>;

TEST_F(RebuildTest, CompactsFreedSlotsInOrder) {
  Prepare({Rec("a", "1"), Rec("b", "2"), Rec("c", "3"), Rec("d", "4"), Rec("", "5")}, {2, 4});
  std::filesystem::remove(Path("T.IX"));
  ASSERT_TRUE(Rebuild().ok()) << StoreError;
  EXPECT_EQ(Contents(), (Texts{"a", "c", ""}));  // the empty key text gets its entry
  const auto dat = ReadFileBytes(Path("T.DAT"));
  EXPECT_EQ(get_i32le(dat.data()), -1);
  EXPECT_EQ(get_u32le(dat.data() + 4), 0u);
  EXPECT_EQ(dat[20], 0);
  EXPECT_FALSE(Exists(Path("T.SAV")));
  EXPECT_FALSE(Exists(Path("T.MSG")));
}

TEST_F(RebuildTest, DuplicatesAreDroppedAndListed) {
  struct Case {
    std::vector<std::vector<uint8_t>> recs;
    Texts kept;
    std::string dropped_text;
    int key;
    int dropped_index;
  } cases[] = {
      {{Rec("a", "1"), Rec("b", "2"), Rec("a", "3")}, {"a", "b"}, "a", 1, 2},
      {{Rec("a", "1"), Rec("b", "1"), Rec("c", "3")}, {"a", "c"}, "1", 2, 1},
  };
  for (const Case& c : cases) {
    Prepare(c.recs, {});
    WriteFileBytes(Path("T.MSG"), {'o', 'l', 'd'});
    ASSERT_TRUE(Rebuild().ok()) << StoreError;
    EXPECT_EQ(Contents(), c.kept);
    std::string want = "Key " + c.dropped_text + "\r\nwith Number " + std::to_string(c.key) +
                       " duplicate!\r\nDump follows\r\n";
    want.append(reinterpret_cast<const char*>(c.recs[c.dropped_index].data()), kRl);
    const auto msg = ReadFileBytes(Path("T.MSG"));
    EXPECT_EQ(std::string(msg.begin(), msg.end()), want);
  }
  // No duplicate: an older message file stays as it was.
  WriteFileBytes(Path("T.MSG"), {'o', 'l', 'd'});
  Prepare({Rec("x", "1")}, {});
  ASSERT_TRUE(Rebuild().ok());
  EXPECT_EQ(ReadFileBytes(Path("T.MSG")), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// A rebuild that fails while building keys leaves the table asking for
// another rebuild, never an incomplete table that opens.
TEST_F(RebuildTest, FailedRebuildKeepsTheTableMarked) {
  Prepare({Rec("a", "1"), Rec("b", "2")}, {});
  const auto too_long = [](std::span<const uint8_t> r, int key) {
    return key == 2 ? std::string(9, 'x') : Build(r, key);
  };
  EXPECT_EQ(StoreRebuildTable(Name(), kRl, 2, Keys(), too_long).code(), kErrKeyTooLong);
  TableHandle h = nullptr;
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrNeedsRebuild);
  ASSERT_TRUE(Rebuild().ok());
  EXPECT_EQ(Contents(), (Texts{"a", "b"}));
}

TEST_F(RebuildTest, RefusalsAndMissingFiles) {
  EXPECT_EQ(StoreRebuildTable(Name(), 65536, 2, Keys(), Build).code(), kErrRebuildRecordLength);
  EXPECT_EQ(Rebuild().code(), kErrNoSourceFile);
  // A separate save name and no data file: the copy fails, nothing is created.
  EXPECT_EQ(StoreRebuildTable(Name() + ";" + Name() + ";" + Path("S"), kRl, 2, Keys(), Build).code(),
            kErrFileNotFound);
}

// Many records with duplicates on both keys: the survivors and the message
// file are those of inserting record by record, key by key.
TEST_F(RebuildTest, DropsMatchRecordByRecordInsertion) {
  std::vector<std::vector<uint8_t>> recs;
  uint32_t seed = 7;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 300; ++i) {
    recs.push_back(Rec(std::string(1, static_cast<char>('a' + next() % 20)) + std::to_string(next() % 12),
                       std::to_string(next() % 200)));
  }
  Prepare(recs, {});
  // Reference: keys in order, records in order, first text wins.
  std::vector<bool> live(recs.size(), true);
  std::string want_msg;
  for (int k = 1; k <= 2; ++k) {
    std::set<std::string> seen;
    for (size_t r = 0; r < recs.size(); ++r) {
      if (!live[r]) continue;
      const std::string t = Build(recs[r], k);
      if (seen.insert(t).second) continue;
      live[r] = false;
      want_msg += "Key " + t + "\r\nwith Number " + std::to_string(k) + " duplicate!\r\nDump follows\r\n";
      want_msg.append(reinterpret_cast<const char*>(recs[r].data()), kRl);
    }
  }
  Texts want;
  for (size_t r = 0; r < recs.size(); ++r) {
    if (live[r]) want.push_back(Build(recs[r], 1));
  }
  ASSERT_TRUE(Rebuild().ok()) << StoreError;
  EXPECT_EQ(Contents(), want);
  const auto msg = ReadFileBytes(Path("T.MSG"));
  EXPECT_EQ(std::string(msg.begin(), msg.end()), want_msg);
}

// Interruptions at each stage, simulated by a crash at every write of the
// rebuild; the next rebuild must bring back every record.
TEST_F(RebuildTest, InterruptedRebuildsLoseNothing) {
  Prepare({Rec("a", "1"), Rec("b", "2"), Rec("c", "3"), Rec("d", "4")}, {3});
  const auto dat = ReadFileBytes(Path("T.DAT"));
  const auto ix = ReadFileBytes(Path("T.IX"));
  bool rebuilt = false;
  testing::CutRun run;
  run.writes = testing::CountWrites([&] { rebuilt = Rebuild().ok(); });
  ASSERT_TRUE(rebuilt);
  run.cuts = {testing::WriteCut::Crash};
  run.restore = [&] {
    WriteFileBytes(Path("T.DAT"), dat);
    WriteFileBytes(Path("T.IX"), ix);
    std::filesystem::remove(Path("T.SAV"));
    std::filesystem::remove(Path("T.DIA"));
  };
  run.change = [&] { Rebuild(); };
  run.check = [&](const testing::CutPoint& at) {
    TableHandle h = nullptr;
    const uint16_t open = StoreOpenTable(h, Name(), true).code();
    if (open == 0) {
      // Only a finished copy with its keys opens: it must be complete.
      StoreCloseTable(h);
    } else if (open == kErrFileNotFound) {
      // Data file gone after the rename: the planner creates an empty table.
      KeyDescriptions kd = Keys();
      ASSERT_TRUE(StoreCreateTable(Name(), kRl, 2, kd).ok());
    } else {
      ASSERT_EQ(open, kErrNeedsRebuild) << at.where;
    }
    if (open != 0) {
      ASSERT_TRUE(Rebuild().ok()) << at.where << " " << StoreError;
    }
    EXPECT_EQ(Contents(), (Texts{"a", "b", "d"})) << at.where;
    EXPECT_FALSE(Exists(Path("T.SAV")));
  };
  testing::CutAtEveryWrite(run);
}

// A save file left by an interrupted rebuild, and records stored since in a
// new data file: the rebuild keeps both.
TEST_F(RebuildTest, OlderSaveFileAndNewRecordsAreBothKept) {
  Prepare({Rec("a", "1"), Rec("b", "2")}, {});
  std::filesystem::rename(Path("T.DAT"), Path("T.SAV"));
  Prepare({Rec("n", "7"), Rec("b", "8")}, {});
  TableHandle h = nullptr;
  ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok());
  StoreCloseTable(h);
  ASSERT_TRUE(Rebuild().ok()) << StoreError;
  EXPECT_EQ(Contents(), (Texts{"a", "b", "n"}));  // the second "b" is a duplicate
  EXPECT_FALSE(Exists(Path("T.SAV")));
  // An append to the save file cut short is cut back and done again.
  Prepare({Rec("a", "1")}, {});
  std::filesystem::rename(Path("T.DAT"), Path("T.SAV"));
  Prepare({Rec("n", "7"), Rec("m", "8")}, {});
  const auto dat = ReadFileBytes(Path("T.DAT"));
  const auto sav = ReadFileBytes(Path("T.SAV"));
  bool rebuilt = false;
  testing::CutRun run;
  run.writes = testing::CountWrites([&] { rebuilt = Rebuild().ok(); });
  ASSERT_TRUE(rebuilt);
  run.cuts = {testing::WriteCut::Crash};
  run.restore = [&] {
    WriteFileBytes(Path("T.DAT"), dat);
    WriteFileBytes(Path("T.SAV"), sav);
    std::filesystem::remove(Path("T.IX"));
  };
  run.change = [&] { Rebuild(); };
  run.check = [&](const testing::CutPoint& at) {
    if (!Exists(Path("T.DAT"))) {
      ASSERT_TRUE(StoreCreateTable(Name(), kRl, 2, Keys()).ok());
    }
    TableHandle t = nullptr;
    if (StoreOpenTable(t, Name(), true).ok()) {
      StoreCloseTable(t);
      // A table that opens after the crash but still has a save file beside
      // it: a later rebuild brings the saved records in.
      if (Exists(Path("T.SAV"))) {
        ASSERT_TRUE(Rebuild().ok()) << at.where;
      }
    } else {
      ASSERT_TRUE(Rebuild().ok()) << at.where << " " << StoreError;
    }
    Texts got = Contents();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Texts{"a", "m", "n"})) << at.where;
  };
  testing::CutAtEveryWrite(run);
}

// A merge marker whose length is not the save file's own (beyond its end, or
// not whole slots) is damage: the save file is read to its end, nothing of
// it is cut or grown, every record is kept, and the rebuild says so.
TEST_F(RebuildTest, ADamagedMergeMarkerKeepsTheWholeSaveFile) {
  for (uint32_t length : {0xFFFFFF00u, 0x00FFFFFFu, 7 * kRl, 5u, 0u}) {
    SCOPED_TRACE(length);
    Prepare({Rec("a", "1"), Rec("b", "2"), Rec("c", "3")}, {});
    std::filesystem::copy_file(Path("T.DAT"), Path("T.SAV"));
    Prepare({Rec("n", "7")}, {});
    auto sav = ReadFileBytes(Path("T.SAV"));
    ASSERT_EQ(sav.size(), 4 * kRl);
    std::memcpy(sav.data(), "CVMG", 4);
    put_u32le(sav.data() + 4, length);
    WriteFileBytes(Path("T.SAV"), sav);
    std::filesystem::remove(Path("T.IX"));
    ASSERT_TRUE(Rebuild().ok()) << StoreError;
    EXPECT_TRUE(StoreLastRebuildNotes().damaged_merge_marker);
    EXPECT_EQ(StoreLastRebuildNotes().marker_length, length);
    EXPECT_EQ(Contents(), (Texts{"a", "b", "c", "n"}));
    EXPECT_EQ(std::filesystem::file_size(Path("T.DAT")), 5 * kRl);
    EXPECT_FALSE(Exists(Path("T.SAV")));
  }
  Prepare({Rec("a", "1")}, {});
  std::filesystem::remove(Path("T.IX"));
  ASSERT_TRUE(Rebuild().ok());
  EXPECT_FALSE(StoreLastRebuildNotes().damaged_merge_marker);
  EXPECT_EQ(StoreLastRebuildNotes().records_copied, 1u);
}

// An exit signal during a rebuild stops it at the next record or key entry
// (the process ends by the signal), and the next rebuild goes on from there.
TEST_F(RebuildTest, AnExitSignalStopsTheRebuildWhereItCanGoOn) {
  std::vector<std::vector<uint8_t>> recs;
  Texts want;
  for (int i = 0; i < 40; ++i) {
    recs.push_back(Rec("r" + std::to_string(i), "k" + std::to_string(i)));
    want.push_back("r" + std::to_string(i));
  }
  Prepare(recs, {});
  std::filesystem::remove(Path("T.IX"));
  const int code = testing::RunInChild([&] {
    InstallExitSignals();
    raise(SIGTERM);  // recorded only: acted on at the rebuild's next safe point
    Rebuild();
    _exit(3);
  });
  EXPECT_EQ(code, -1);  // ended by the signal
  EXPECT_TRUE(Exists(Path("T.SAV")));
  TableHandle h = nullptr;
  EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrNeedsRebuild);
  ASSERT_TRUE(Rebuild().ok()) << StoreError;
  Texts got = Contents();
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

// Two rebuilds of one table at once: the second waits for the first (it
// never holds the new data file against it) and both succeed, every record
// kept once.
TEST_F(RebuildTest, TwoRebuildsAtOnceBothSucceed) {
  std::vector<std::vector<uint8_t>> recs;
  for (int i = 0; i < 2000; ++i) recs.push_back(Rec("r" + std::to_string(i), std::to_string(i)));
  Prepare(recs, {});
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove(Path("T.IX"));
    pid_t kids[2];
    for (pid_t& kid : kids) {
      fflush(nullptr);
      kid = fork();
      if (kid == 0) {
        StoreExit();
        StartStore(kPlannerReserve);
        _exit(Rebuild().ok() ? 0 : 10 + (StoreError % 100));
      }
      if (round % 2 == 1) usleep(2000 * static_cast<useconds_t>(round));
    }
    for (pid_t kid : kids) {
      int status = 0;
      waitpid(kid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_FALSE(Exists(Path("T.SAV")));
    EXPECT_EQ(Contents().size(), 2000u);
  }
  // The window itself: a rebuild at work holds the save file's lock while its
  // new data file is not yet locked. A second rebuild waits for the save file
  // and leaves the data file to the first.
  Prepare({Rec("a", "1"), Rec("b", "2")}, {});
  std::filesystem::copy_file(Path("T.DAT"), Path("T.SAV"));
  const int save_fd = ::open(Path("T.SAV").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(save_fd, LOCK_EX), 0);
  fflush(nullptr);
  const pid_t second = fork();
  if (second == 0) {
    ::close(save_fd);  // the lock belongs to the parent's open file
    StoreExit();
    StartStore(kPlannerReserve);
    _exit(Rebuild().ok() ? 0 : 10 + (StoreError % 100));
  }
  usleep(300000);  // the second rebuild is waiting by now
  const int data_fd = ::open(Path("T.DAT").c_str(), O_RDONLY);
  EXPECT_EQ(::flock(data_fd, LOCK_EX | LOCK_NB), 0) << "the second rebuild holds the data file";
  ::close(data_fd);
  ::close(save_fd);
  int status = 0;
  waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Texts got = Contents();
  EXPECT_EQ(got, (Texts{"a", "b"}));  // the copy's records are the same ones
}

// A save file on another drive (the rename fails across devices, so the data
// file is copied): a copy cut short by a full disk or by a crash at any write
// never leaves a partial save file, and the next rebuild keeps every record.
TEST_F(RebuildTest, CopyToASeparateSaveFileLosesAndDoublesNothing) {
  std::vector<std::vector<uint8_t>> recs;
  Texts want;
  for (int i = 0; i < 6; ++i) {
    recs.push_back(Rec("r" + std::to_string(i), "s" + std::to_string(i)));
    want.push_back("r" + std::to_string(i));
  }
  Prepare(recs, {});
  const auto dat = ReadFileBytes(Path("T.DAT"));
  const auto ix = ReadFileBytes(Path("T.IX"));
  const std::string three = Name() + ";" + Name() + ";" + Name("S");
  const auto rebuild = [&] { return StoreRebuildTable(three, kRl, 2, Keys(), Build); };
  // The writes of setting the records aside: up to the copy's rename to S.SAV,
  // here made to fail (the rebuild fails, the table is left as it was).
  FaultReset();
  FaultFailNth(FileOp::Rename, 1, EXDEV);
  FaultFailNth(FileOp::Rename, 2, EIO);
  ASSERT_FALSE(rebuild().ok());
  const int writes = FaultCallCount(FileOp::Write) + 2;  // and into the new table
  FaultReset();
  EXPECT_FALSE(Exists(Path("S.SVC")));
  EXPECT_FALSE(Exists(Path("S.SAV")));
  ASSERT_TRUE(rebuild().ok()) << StoreError;
  ASSERT_EQ(Contents(), want);
  testing::CutRun run;
  run.writes = writes;
  run.cuts = {testing::WriteCut::DiskFull, testing::WriteCut::Crash, testing::WriteCut::TornCrash};
  run.cut_bytes = 10;
  run.restore = [&] {
    WriteFileBytes(Path("T.DAT"), dat);
    WriteFileBytes(Path("T.IX"), ix);
    std::filesystem::remove(Path("S.SAV"));
    std::filesystem::remove(Path("T.DIA"));
  };
  run.arm_also = [] { FaultFailNth(FileOp::Rename, 1, EXDEV); };
  run.change = [&] { rebuild(); };
  run.check = [&](const testing::CutPoint& at) {
    EXPECT_FALSE(Exists(Path("S.SVC")) && at.cut == testing::WriteCut::DiskFull) << at.where;
    ASSERT_TRUE(rebuild().ok()) << at.where << " " << StoreError;
    EXPECT_EQ(Contents(), want) << at.where;
    EXPECT_FALSE(Exists(Path("S.SAV")));
  };
  testing::CutAtEveryWrite(run);
}

// Another process stands in for a rebuild in progress (the save file locked
// from the rename until the new data file is complete) or for a planner
// holding the table open; it tells us over a pipe when it holds the lock.
class LockHolder {
 public:
  template <typename F>
  explicit LockHolder(F hold) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      hold([&] { EXPECT_EQ(::write(fds[1], "x", 1), 1); });
      _exit(0);
    }
    ::close(fds[1]);
    char c = 0;
    EXPECT_EQ(::read(fds[0], &c, 1), 1);
    ::close(fds[0]);
  }
  ~LockHolder() { Wait(); }
  void Wait() {
    if (pid_ <= 0) return;
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST_F(RebuildTest, ASecondPlannerNeverUndoesARebuildInProgress) {
  Prepare({Rec("a", "1"), Rec("b", "2"), Rec("c", "3")}, {});
  ASSERT_TRUE(Rebuild().ok());
  const auto dat = ReadFileBytes(Path("T.DAT"));
  const auto ix = ReadFileBytes(Path("T.IX"));
  // The rebuild's view: the records set aside in the locked T.SAV, then the
  // complete new table written before T.SAV goes.
  const auto rebuilding = [&](auto ready) {
    std::filesystem::rename(Path("T.DAT"), Path("T.SAV"));
    const int fd = ::open(Path("T.SAV").c_str(), O_RDONLY);
    ::flock(fd, LOCK_EX);
    ready();
    usleep(150 * 1000);
    WriteFileBytes(Path("T.IX"), ix);
    WriteFileBytes(Path("T.DAT"), dat);
    std::filesystem::remove(Path("T.SAV"));
    ::close(fd);
  };
  StoreSetLockWait(5000);
  {
    LockHolder p1(rebuilding);  // the data file is missing meanwhile: no 9903
    TableHandle h = nullptr;
    ASSERT_TRUE(StoreOpenTable(h, Name(), true).ok()) << StoreError;
    StoreCloseTable(h);
  }
  EXPECT_EQ(Contents(), (Texts{"a", "b", "c"}));
  {
    LockHolder p1(rebuilding);  // a second rebuild waits, then redoes it whole
    ASSERT_TRUE(Rebuild().ok()) << StoreError;
  }
  EXPECT_EQ(Contents(), (Texts{"a", "b", "c"}));
  EXPECT_FALSE(Exists(Path("T.SAV")));
  // A table held open elsewhere is neither replaced by a creation nor loses
  // the journal an open created before the lock wait ran out.
  std::filesystem::remove(Path("T.DIA"));
  StoreSetLockWait(50);
  {
    LockHolder p2([&](auto ready) {
      const int fd = ::open(Path("T.DAT").c_str(), O_RDONLY);
      ::flock(fd, LOCK_EX);
      ready();
      usleep(400 * 1000);
      ::close(fd);
    });
    EXPECT_EQ(StoreCreateTable(Name(), kRl, 2, Keys()).code(), kErrOtherDos);
    TableHandle h = nullptr;
    EXPECT_EQ(StoreOpenTable(h, Name(), true).code(), kErrOtherDos);
    EXPECT_EQ(ReadFileBytes(Path("T.DIA")).size(), 1u);
    const auto open_files = [] {
      const std::filesystem::directory_iterator fds("/proc/self/fd");
      return std::distance(begin(fds), end(fds));
    };
    const auto before = open_files();
    EXPECT_EQ(Rebuild().code(), kErrOtherDos);  // refused, and leaks no descriptor
    EXPECT_EQ(open_files(), before);
  }
  EXPECT_EQ(ReadFileBytes(Path("T.DAT")), dat);
  StoreSetLockWait(10000);
  EXPECT_EQ(Contents(), (Texts{"a", "b", "c"}));
}

}  // namespace
}  // namespace calvora
