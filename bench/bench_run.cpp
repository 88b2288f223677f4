/*
 * Times the record store and SQLite on the same generated appointments and prints a table that
 * compares them. The phases leave samples and errors in Figures() under a name, either through
 * Google Benchmark and the collecting reporter or through AddShot for runs timed by hand, and the
 * report methods look them up by those same names. The phases also share files: BulkPhase leaves
 * the table and the database that ReadPhase, RebuildPhase and Checks open or copy, so it has to
 * run before them. Report belongs at the end, when figures, notes and query plans have been
 * gathered.
 */
#include "bench/bench_run.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "bench/collecting_reporter.h"
#include "bench/figure.h"
#include "bench/fsync_timer.h"
#include "bench/sqlite_appts.h"
#include "bench/store_appts.h"
#include "bench/sync_counting_vfs.h"
#include "platform/dos_file.h"
#include "platform/file_faults.h"
#include "store/store.h"

namespace calvora::bench {

namespace {

using Clock = std::chrono::steady_clock;
using Met = ResultTable::Met;

// The bulk table and database outlive their phase: later phases read them, and the rebuild works
// on copies under its own names.
constexpr const char* kDurableTable = "DURABLE";
constexpr const char* kBulkTable = "APPTS";
constexpr const char* kRebuildTable = "RB";
constexpr const char* kWideTable = "WIDE";
constexpr const char* kDurableDb = "durable.db";
constexpr const char* kBulkDb = "appts.db";
constexpr const char* kRebuildDb = "rb.db";
// Durable rows come after the bulk rows so that no stamp repeats.
constexpr uint64_t kDurableFirstRow = 1'000'000'000ull;

// A one-shot measurement repeated by hand: each call times one repetition
// and returns its seconds, or an error text.
struct Shot {
  double seconds = 0;
  // Empty means success. AddShot drops the time of a shot that has an error.
  std::string error;
};

// Files one hand-timed run under name. A failure sets the figure's error and adds no sample. A
// success counts as one iteration, however many rows it handled, so a figure per row needs a row
// count from elsewhere.
void AddShot(const std::string& name, const Shot& shot, std::map<std::string, double> counters = {}) {
  Figure& f = Figures()[name];
  if (!shot.error.empty()) {
    f.error = shot.error;
    return;
  }
  f.samples.push_back(Sample{shot.seconds, 1, std::move(counters)});
}

// The body returns an empty string on success, or else the error text. Everything it does is
// timed, so setup that must stay out of the figure goes before the call.
template <typename F>
Shot Timed(F&& body) {
  Shot shot;
  const auto t0 = Clock::now();
  shot.error = body();
  shot.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return shot;
}

// Calls of the file layer, counted by its fault hooks (ours only).
struct OpCounts {
  // These are running totals: a caller takes Now() before the work, and Put subtracts that
  // snapshot afterwards.
  int seeks = 0, reads = 0, writes = 0, commits = 0;
  static OpCounts Now() {
    return {FaultCallCount(FileOp::Seek), FaultCallCount(FileOp::Read), FaultCallCount(FileOp::Write),
            FaultCallCount(FileOp::Commit)};
  }
  // Stores the calls since `since` as counters.
  static void Put(const OpCounts& since, std::map<std::string, double>& into) {
    const OpCounts now = Now();
    into["seeks"] = now.seeks - since.seeks;
    into["reads"] = now.reads - since.reads;
    into["writes"] = now.writes - since.writes;
    // SQLite's durable run stores its VFS syncs under this same name, which lets the report set
    // the forced writes of both sides next to each other.
    into["forced"] = now.commits - since.commits;
  }
};

// Time inside fsync/fdatasync since `since`, and the number of calls.
void PutSyncTime(const FsyncTimer::Totals& since, benchmark::State& state) {
  const FsyncTimer::Totals now = FsyncTimer::Now();
  // Totals for the whole run. ReportDurable finds them by these exact names and does the division
  // by iterations or calls itself.
  state.counters["sync_s"] = now.seconds - since.seconds;
  state.counters["sync_calls"] = static_cast<double>(now.calls - since.calls);
  state.counters["journal_syncs"] = static_cast<double>(now.journal_calls - since.journal_calls);
}

void PutOps(const OpCounts& since, benchmark::State& state) {
  // Put fills a map because AddShot takes one; here the values are copied on into Google
  // Benchmark's counters, as plain totals.
  std::map<std::string, double> c;
  OpCounts::Put(since, c);
  for (const auto& [name, v] : c) state.counters[name] = v;
}

std::string RateText(double v, const std::string& unit) { return ResultTable::Grouped(v) + " " + unit; }

// Tells why two figures cannot be compared, or returns an empty string if both have samples and no
// error. Our side is looked at first, so its error hides one on SQLite's side.
std::string ErrorOf(const std::string& a, const std::string& b) {
  const Figure& fa = Figures()[a];
  const Figure& fb = Figures()[b];
  if (!fa.error.empty()) return "ours failed: " + fa.error;
  if (!fb.error.empty()) return "SQLite failed: " + fb.error;
  if (fa.samples.empty() || fb.samples.empty()) return "not measured";
  return "";
}

}  // namespace

// The rows are generated here, outside the timed runs. The buffer count is taken now because
// WideCachePhase restarts the store with another limit, while the report's heading gives this one.
BenchRun::BenchRun(const Options& opt) : opt_(opt), data_(opt.rows), planner_buffers_(StoreBufferCount()) {}

BenchRun::~BenchRun() = default;

void BenchRun::RunRegistered() {
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Without this the next phase would run the benchmarks of this one again.
  benchmark::ClearRegisteredBenchmarks();
}

void BenchRun::RegisterFsync(const std::string& name, FsyncProbe::Mode mode) {
  // The body runs later, from RunRegistered, so it holds its own copies of mode and name. Real
  // time is used because a thread waiting in fsync takes hardly any CPU time.
  benchmark::RegisterBenchmark(name.c_str(), [mode, name](benchmark::State& state) {
    FsyncProbe probe;
    // Opening the probe comes before the loop and so stays out of the timing.
    if (!probe.Open(name + ".probe", mode)) return state.SkipWithError(probe.error().c_str());
    for (auto _ : state) {
      if (!probe.Step()) return state.SkipWithError(probe.error().c_str());
    }
  })->UseRealTime();
}

// (a) Durable changes: one APPTS insertion (record + 3 keys) forced to disk,
// against SQLite with one FULL-synchronous transaction per row. The fsync
// probes and the two sides take turns, one repetition each per round, so that
// a change in the disk's load reaches all of them alike.
void BenchRun::DurablePhase() {
  // The loop only registers; nothing runs until RunRegistered below. Registering the same names
  // once per round, instead of asking for repetitions, is what interleaves the probes with the two
  // sides.
  for (int r = 0; r < opt_.reps; ++r) {
    RegisterFsync("fsync_in_place", FsyncProbe::Mode::InPlace);
    benchmark::RegisterBenchmark("durable_ours", [](benchmark::State& state) {
      // Static because Google Benchmark may call a body several times to settle the iteration
      // count, and later rounds call it again, all on one table. An index that started over would
      // repeat a stamp, and key 1 is unique.
      static uint64_t next = kDurableFirstRow;
      StoreAppts ours;
      if (!ours.Open(kDurableTable, true)) return state.SkipWithError(ours.error().c_str());
      // Both snapshots follow Open, and the counters are stored before Close, so they cover the
      // loop alone.
      const OpCounts ops = OpCounts::Now();
      const FsyncTimer::Totals sync0 = FsyncTimer::Now();
      for (auto _ : state) {
        // Making the row is not part of a change, so the clock stops for it.
        state.PauseTiming();
        const ApptBytes rec = EncodeAppt(ApptData::Row(next++));
        state.ResumeTiming();
        if (!ours.Insert(rec)) return state.SkipWithError(ours.error().c_str());
      }
      PutSyncTime(sync0, state);
      PutOps(ops, state);
      if (!ours.Close()) state.SkipWithError(ours.error().c_str());
    })->UseRealTime();
    benchmark::RegisterBenchmark("durable_sqlite", [](benchmark::State& state) {
      // A counter of its own from the same first row: both sides insert the same sequence, though
      // their numbers of iterations may differ.
      static uint64_t next = kDurableFirstRow;
      SqliteAppts peer;
      if (!peer.Open(kDurableDb, "FULL")) return state.SkipWithError(peer.error().c_str());
      // SQLite does not go through the file layer whose hooks count our calls, so its forced
      // writes are counted in its VFS.
      const uint64_t s0 = SyncCountingVfs::Syncs();
      const FsyncTimer::Totals sync0 = FsyncTimer::Now();
      for (auto _ : state) {
        state.PauseTiming();
        const ApptFields row = ApptData::Row(next++);
        state.ResumeTiming();
        if (!peer.Insert(row)) return state.SkipWithError(peer.error().c_str());
      }
      PutSyncTime(sync0, state);
      state.counters["forced"] = static_cast<double>(SyncCountingVfs::Syncs() - s0);
    })->UseRealTime();
    benchmark::RegisterBenchmark("durable_ours_marked", [](benchmark::State& state) {
      // These rows go into the same table as those of durable_ours, so they start 500,000,000
      // further on. The stamps stay apart as long as durable_ours inserts fewer rows than that.
      static uint64_t next = kDurableFirstRow + 500'000'000ull;
      StoreAppts ours;
      if (!ours.Open(kDurableTable, true)) return state.SkipWithError(ours.error().c_str());
      const OpCounts ops = OpCounts::Now();
      const FsyncTimer::Totals sync0 = FsyncTimer::Now();
      for (auto _ : state) {
        state.PauseTiming();
        const ApptBytes rec = EncodeAppt(ApptData::Row(next++));
        state.ResumeTiming();
        if (!ours.InsertMarked(rec)) return state.SkipWithError(ours.error().c_str());
      }
      PutSyncTime(sync0, state);
      PutOps(ops, state);
      if (!ours.Close()) state.SkipWithError(ours.error().c_str());
    })->UseRealTime();
    // The cycle probe prices the journal's forced writes in ReportDurable's floor; the append and
    // fdatasync probes are shown for information.
    RegisterFsync("fsync_journal_cycle", FsyncProbe::Mode::JournalCycle);
    RegisterFsync("fsync_append", FsyncProbe::Mode::Append);
    RegisterFsync("fdatasync_in_place", FsyncProbe::Mode::InPlaceData);
  }
  StoreAppts ours;
  // The table must exist before a body opens it, and the first body runs on the next line, so
  // creating it after the registrations is in time. It is made once and keeps growing through the
  // rounds.
  if (!ours.Create(kDurableTable)) Figures()["durable_ours"].error = ours.error();
  RunRegistered();
}

std::string BenchRun::BulkOurs(const std::string& figure, const char* table) {
  StoreAppts ours;
  // Creating the empty table is left out of the time, but Open and Close are in it, so whatever
  // Close still has to write counts.
  if (!ours.Create(table)) return ours.error();
  const OpCounts ops = OpCounts::Now();
  const Shot shot = Timed([&]() -> std::string {
    if (!ours.Open(table, false)) return ours.error();
    for (uint32_t i = 0; i < data_.size(); ++i) {
      if (!ours.Insert(data_.record(i))) return ours.error();
    }
    return ours.Close() ? "" : ours.error();
  });
  std::map<std::string, double> counters;
  // Taken after Close, so the calls cover the same span as the time.
  OpCounts::Put(ops, counters);
  AddShot(figure, shot, counters);
  return shot.error;
}

std::string BenchRun::BulkSqlite() {
  std::error_code ec;
  // Each run starts without a database. For remove, a file that is not there is no error.
  std::filesystem::remove(kBulkDb, ec);
  SqliteAppts peer;
  const Shot shot = Timed([&]() -> std::string {
    // One transaction holds all the rows. Commit and Close are timed too, to match the Close on
    // our side.
    if (!peer.Open(kBulkDb, "FULL") || !peer.Begin()) return peer.error();
    for (uint32_t i = 0; i < data_.size(); ++i) {
      if (!peer.Insert(data_.fields(i))) return peer.error();
    }
    if (!peer.Commit()) return peer.error();
    peer.Close();
    return "";
  });
  AddShot("bulk_sqlite", shot);
  return shot.error;
}

// (b) Bulk insertion with the journal off, timed by the clock: each
// repetition builds the whole table afresh; the last one stays for the reads.
void BenchRun::BulkPhase() {
  for (int r = 0; r < opt_.reps; ++r) {
    BulkOurs("bulk_ours", kBulkTable);
    BulkSqlite();
  }
}

// For comparison only: the same bulk insertion with the store started
// without the planner's limit (StartStore(0)), a cache of a size like
// SQLite's default. The planner's 8 buffers are restored afterwards.
void BenchRun::WideCachePhase() {
  // The limit is an argument of StartStore, so changing it takes a stop and a new start.
  StopStore();
  if (StartStore(0).ok()) {
    // Must be read while the wide store is running; ReportReads puts the number into its row
    // label.
    wide_buffers_ = StoreBufferCount();
    for (int r = 0; r < opt_.reps; ++r) BulkOurs("bulk_ours_wide", kWideTable);
    StopStore();
  } else {
    Figures()["bulk_ours_wide"].error = "StartStore(0): StoreError " + std::to_string(StoreError);
  }
  // Runs whether or not the wide start worked, since the phases after this one need a running
  // store with the planner's limit.
  if (!StartStore(kPlannerReserve).ok()) {
    Note("StartStore(planner) failed again: StoreError " + std::to_string(StoreError));
  }
}

void BenchRun::ReadPhase() {
  // Shared pointers, because the registered bodies keep copies of them. One open table and one
  // connection serve the lookups, day reads and scans.
  ours_ = std::make_shared<StoreAppts>();
  peer_ = std::make_shared<SqliteAppts>();
  // A failed open is filed under the lookup figure. The lookup, day and scan bodies on our side
  // also test is_open and skip themselves.
  if (!ours_->Open(kBulkTable, false)) Figures()["lookup_ours"].error = ours_->error();
  if (!peer_->Open(kBulkDb, "FULL")) Figures()["lookup_sqlite"].error = peer_->error();
  // Taken while the connection is open; Report prints the text after it has gone.
  plans_ = peer_->Plans();
  RegisterLookups();
  RegisterDayReads();
  RegisterScans();
  RegisterSlotReads();
  RunRegistered();
  if (!ours_->Close()) Note("closing " + std::string(kBulkTable) + ": " + ours_->error());
  // RunRegistered has dropped the benchmarks together with their copies, so these resets let go of
  // the last owners.
  ours_.reset();
  peer_.reset();
}

// Every stamp once, in a random order; our side reads the record too.
void BenchRun::RegisterLookups() {
  // Local copies let the lambdas below capture the pointers by value instead of capturing this.
  const auto ours = ours_;
  const auto peer = peer_;
  const auto stamps = std::make_shared<std::vector<std::string>>();
  for (uint32_t i : data_.ShuffledRows(7)) stamps->push_back(data_.fields(i).stamp);
  // The exact count matters: the body takes one stamp per iteration without a bounds check, so a
  // count chosen by the library could run past the end. A new repetition calls the body afresh,
  // with i back at 0.
  const auto n = static_cast<benchmark::IterationCount>(stamps->size());
  benchmark::RegisterBenchmark(
      "lookup_ours",
      [=](benchmark::State& state) {
        if (!ours->is_open()) return state.SkipWithError("table not open");
        ApptBytes rec;
        size_t i = 0;
        const OpCounts ops = OpCounts::Now();
        for (auto _ : state) {
          if (!ours->Lookup((*stamps)[i++], rec)) {
            // A false result without an error text means that no row has this stamp.
            return state.SkipWithError(ours->error().empty() ? "stamp not found" : ours->error().c_str());
          }
        }
        PutOps(ops, state);
      })
      ->UseRealTime()
      ->Iterations(n)
      ->Repetitions(opt_.reps);
  benchmark::RegisterBenchmark(
      "lookup_sqlite",
      [=](benchmark::State& state) {
        // One transaction spans the loop, so SQLite does not take and release its file lock for
        // every single lookup.
        if (!peer->Begin()) return state.SkipWithError(peer->error().c_str());
        ApptFields row;
        size_t i = 0;
        for (auto _ : state) {
          if (!peer->Lookup((*stamps)[i++], row)) {
            return state.SkipWithError(peer->error().empty() ? "stamp not found" : peer->error().c_str());
          }
        }
        peer->Commit();
      })
      ->UseRealTime()
      ->Iterations(n)
      ->Repetitions(opt_.reps);
}

// Every day of the range once, in a random order, each checked for its
// number of rows.
void BenchRun::RegisterDayReads() {
  const auto ours = ours_;
  const auto peer = peer_;
  // Both bodies share this list and so read the same days in the same order. It has kDays entries,
  // which makes 2,500 iterations.
  const auto days = std::make_shared<std::vector<DayNumber>>(ApptData::ShuffledDays(11));
  const auto n = static_cast<benchmark::IterationCount>(days->size());
  // A bare pointer is enough, because the benchmarks run and are cleared inside ReadPhase, while
  // data_ still exists.
  const ApptData* data = &data_;
  benchmark::RegisterBenchmark("day_ours",
                               [=](benchmark::State& state) {
                                 if (!ours->is_open()) return state.SkipWithError("table not open");
                                 ApptBytes rec;
                                 size_t i = 0;
                                 int64_t rows = 0, wrong = 0;
                                 const OpCounts ops = OpCounts::Now();
                                 for (auto _ : state) {
                                   const DayNumber day = (*days)[i++];
                                   const int64_t n = ours->ReadDay(day, rec);
                                   // Negative means failure; 0 is a valid answer for a day without
                                   // rows.
                                   if (n < 0) return state.SkipWithError(ours->error().c_str());
                                   rows += n;
                                   // Adds 1 for a day whose count differs from the generated one.
                                   // The run is failed for it only after the loop.
                                   wrong += n != data->RowsOnDay(day);
                                 }
                                 if (wrong)
                                   return state.SkipWithError("day read returned the wrong number of rows");
                                 PutOps(ops, state);
                                 // Days hold different numbers of rows, so the report rates rows
                                 // per second and needs this total.
                                 state.counters["rows"] = static_cast<double>(rows);
                               })
      ->UseRealTime()
      ->Iterations(n)
      ->Repetitions(opt_.reps);
  benchmark::RegisterBenchmark("day_sqlite",
                               [=](benchmark::State& state) {
                                 if (!peer->Begin()) return state.SkipWithError(peer->error().c_str());
                                 ApptFields row;
                                 size_t i = 0;
                                 int64_t rows = 0, wrong = 0;
                                 for (auto _ : state) {
                                   const DayNumber day = (*days)[i++];
                                   const int64_t n = peer->ReadDay(day, row);
                                   if (n < 0) return state.SkipWithError(peer->error().c_str());
                                   rows += n;
                                   wrong += n != data->RowsOnDay(day);
                                 }
                                 // Comes before the verdict, so a wrong count does not leave the
                                 // transaction open for the scans.
                                 peer->Commit();
                                 if (wrong)
                                   return state.SkipWithError("day read returned the wrong number of rows");
                                 state.counters["rows"] = static_cast<double>(rows);
                               })
      ->UseRealTime()
      ->Iterations(n)
      ->Repetitions(opt_.reps);
}

// Two whole-table reads in key 1 order per repetition.
void BenchRun::RegisterScans() {
  const auto ours = ours_;
  const auto peer = peer_;
  const ApptData* data = &data_;
  benchmark::RegisterBenchmark(
      "scan_ours",
      [=](benchmark::State& state) {
        if (!ours->is_open()) return state.SkipWithError("table not open");
        ApptBytes rec;
        int64_t rows = 0;
        const OpCounts ops = OpCounts::Now();
        for (auto _ : state) {
          const int64_t n = ours->ScanByKey1(rec);
          // A negative count is an error from the store; any other difference means that the scan
          // did not give each row once. Either one ends the run.
          if (n != data->size()) {
            return state.SkipWithError(n < 0 ? ours->error().c_str() : "scan: wrong row count");
          }
          rows += n;
        }
        PutOps(ops, state);
        // Both iterations add up here: a table of 10,000 rows gives 20,000.
        state.counters["rows"] = static_cast<double>(rows);
      })
      ->UseRealTime()
      ->Iterations(2)
      ->Repetitions(opt_.reps);
  benchmark::RegisterBenchmark(
      "scan_sqlite",
      [=](benchmark::State& state) {
        if (!peer->Begin()) return state.SkipWithError(peer->error().c_str());
        ApptFields row;
        int64_t rows = 0;
        for (auto _ : state) {
          const int64_t n = peer->ScanByStamp(row);
          if (n != data->size()) {
            return state.SkipWithError(n < 0 ? peer->error().c_str() : "scan: wrong row count");
          }
          rows += n;
        }
        peer->Commit();
        state.counters["rows"] = static_cast<double>(rows);
      })
      ->UseRealTime()
      ->Iterations(2)
      ->Repetitions(opt_.reps);
}

// Diagnosis of the read path: one 236-byte slot read through the store's file
// layer (a seek and a read, each a system call) against one pread.
void BenchRun::RegisterSlotReads() {
  const auto slots = std::make_shared<std::vector<uint32_t>>();
  // Row i is read at slot i + 1: row 0 at byte 236, row 9 at byte 2,360. The first 236 bytes of
  // the file are not read.
  for (uint32_t i : data_.ShuffledRows(5)) slots->push_back(i + 1);
  const auto n = static_cast<benchmark::IterationCount>(slots->size());
  // The bodies open the data file themselves, past the store and beside the table that ReadPhase
  // holds open.
  const std::string path = std::string(kBulkTable) + ".DAT";
  benchmark::RegisterBenchmark(
      "slot_read_file_layer",
      [=](benchmark::State& state) {
        int fd = -1;
        if (FileOpen(path, OpenMode::ReadOnly, &fd) != kDosOk) return state.SkipWithError("open");
        ApptBytes rec;
        size_t i = 0;
        for (auto _ : state) {
          uint32_t done = 0;
          if (FileReadAt(fd, (*slots)[i++] * kApptLength, rec.data(), kApptLength, &done) != kDosOk ||
              done != kApptLength) {
            // Leaves the loop with break, not return, so that the descriptor is still closed
            // below.
            state.SkipWithError("read");
            break;
          }
        }
        FileClose(fd);
      })
      ->UseRealTime()
      ->Iterations(n)
      ->Repetitions(opt_.reps);
  benchmark::RegisterBenchmark(
      "slot_read_pread",
      [=](benchmark::State& state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return state.SkipWithError("open");
        ApptBytes rec;
        size_t i = 0;
        for (auto _ : state) {
          // The cast comes before the multiplication, so the position is computed as off_t.
          const off_t pos = static_cast<off_t>((*slots)[i++]) * kApptLength;
          // A read of fewer than 236 bytes counts as a failure too.
          if (::pread(fd, rec.data(), kApptLength, pos) != static_cast<ssize_t>(kApptLength)) {
            state.SkipWithError("pread");
            break;
          }
        }
        ::close(fd);
      })
      ->UseRealTime()
      ->Iterations(n)
      ->Repetitions(opt_.reps);
}

std::string BenchRun::PrepareRebuildOurs() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Files left by the last repetition go first, so the rebuild starts from the data file alone and
  // cannot find an earlier result.
  for (const char* ext : {".IX", ".DIA", ".SAV", ".MSG"}) {
    fs::remove(std::string(kRebuildTable) + ext, ec);
  }
  // copy_file sets ec anew, so the text returned below speaks for the copy only.
  fs::copy_file(std::string(kBulkTable) + ".DAT", std::string(kRebuildTable) + ".DAT",
                fs::copy_options::overwrite_existing, ec);
  return ec ? "copying the data file: " + ec.message() : "";
}

// After a rebuild every record is back with its three keys.
std::string BenchRun::CheckRebuiltOurs() {
  // Called after the rebuild has been timed and its calls counted, so the reads made here are in
  // neither figure.
  StoreAppts t;
  if (!t.Open(kRebuildTable, false)) return t.error();
  std::string err;
  if (t.LiveCount() != data_.size()) err = "rebuilt table has the wrong number of records";
  // Stops at the first key whose count differs, and the error names that key.
  for (int k = 1; k <= kApptKeys && err.empty(); ++k) {
    if (t.KeyEntries(k) != data_.size()) err = "rebuilt key " + std::to_string(k) + " is short";
  }
  t.Close();
  return err;
}

// The rebuild of the whole table, timed by the clock; the peer is SQLite's
// VACUUM, which likewise copies every row and builds every index again.
void BenchRun::RebuildPhase() {
  for (int r = 0; r < opt_.reps; ++r) {
    // Every repetition gets a new copy of the bulk table's data file, which itself stays as it was
    // for the checks.
    std::string err = PrepareRebuildOurs();
    if (err.empty()) {
      StoreAppts ours;
      const OpCounts ops = OpCounts::Now();
      const Shot shot = Timed([&] { return ours.Rebuild(kRebuildTable) ? "" : ours.error(); });
      std::map<std::string, double> counters;
      OpCounts::Put(ops, counters);
      // A quick rebuild that lost records must not count as a result, so a failed check replaces
      // the time with its error. The check comes after Put, which has already stored the calls.
      err = shot.error.empty() ? CheckRebuiltOurs() : shot.error;
      AddShot("rebuild_ours", err.empty() ? shot : Shot{0, err}, counters);
    } else {
      AddShot("rebuild_ours", Shot{0, err});
    }

    std::error_code ec;
    std::filesystem::copy_file(kBulkDb, kRebuildDb, std::filesystem::copy_options::overwrite_existing, ec);
    SqliteAppts peer;
    // Opening stays out of the time, so the shot below is VACUUM alone. If the copy or the open
    // fails, the error is filed and the loop goes on with the next round.
    if (ec || !peer.Open(kRebuildDb, "FULL")) {
      AddShot("rebuild_sqlite", Shot{0, ec ? ec.message() : peer.error()});
      continue;
    }
    AddShot("rebuild_sqlite", Timed([&] { return peer.Vacuum() ? "" : peer.error(); }));
  }
}

// Content checks outside the timed loops: both sides give back exactly the
// generated rows, and every key of ours holds every record.
void BenchRun::Checks() {
  StoreAppts ours;
  SqliteAppts peer;
  if (!ours.Open(kBulkTable, false) || !peer.Open(kBulkDb, "FULL")) {
    Note("checks skipped: " + ours.error() + peer.error());
    return;
  }
  int bad_ours = 0, bad_peer = 0;
  const auto order = data_.ShuffledRows(3);
  // Of 10,000 rows 2,000 are looked up, of 500 rows all.
  const size_t sampled = std::min<size_t>(order.size(), 2000);
  for (size_t n = 0; n < sampled; ++n) {
    const uint32_t i = order[n];
    ApptBytes rec;
    ApptFields row;
    // Adds 1 if the lookup fails or gives other bytes; rec is compared only after a lookup that
    // succeeded. Our side is compared byte by byte, SQLite's field by field.
    bad_ours += !ours.Lookup(data_.fields(i).stamp, rec) || rec != data_.record(i);
    bad_peer += !peer.Lookup(data_.fields(i).stamp, row) || !(row == data_.fields(i));
  }
  // Wrong key counts go into the same total as wrong lookups, so with 2,000 lookups and three keys
  // bad_ours can reach 2,003.
  for (int k = 1; k <= kApptKeys; ++k) bad_ours += ours.KeyEntries(k) != data_.size();
  if (bad_ours || bad_peer) {
    Note("CHECK FAILED: lookups gave wrong records (ours " + std::to_string(bad_ours) + ", SQLite " +
         std::to_string(bad_peer) + ")");
  } else {
    Note("checks passed: " + std::to_string(sampled) +
         " lookups give the generated bytes on both sides; every key has " + std::to_string(data_.size()) +
         " entries (day reads and scans check their row counts in the timed loops)");
  }
}

// Adds one row that sets two figures side by side as rates. The counter names the work done in a
// sample; an empty name rates the iterations, as for single inserts and lookups. Without a target
// the verdict stays None, unless a side failed or was not measured: then it is No all the same.
void BenchRun::AddRate(ResultTable& t, const std::string& label, const std::string& ours,
                       const std::string& peer, const std::string& counter, const std::string& unit,
                       const std::string& timing, bool target) {
  const Figure& a = Figures()[ours];
  const Figure& b = Figures()[peer];
  ResultTable::Row row{label, "", "", "", target ? "ratio >= 1.00" : "", Met::None, timing};
  if (const std::string err = ErrorOf(ours, peer); !err.empty()) {
    // A side that worked still shows its rate, and the reason for the failure takes the place of
    // the ratio.
    row.ours = a.ok() ? RateText(a.Rate(counter), unit) : "-";
    row.peer = b.ok() ? RateText(b.Rate(counter), unit) : "-";
    row.ratio = err;
    row.met = Met::No;
  } else {
    const double ra = a.Rate(counter), rb = b.Rate(counter);
    row.ours = RateText(ra, unit);
    row.peer = RateText(rb, unit);
    // Speed over speed: 30,000 against 20,000 rows/s gives 1.50.
    row.ratio = ResultTable::Fixed(ra / rb, 2);
    // Judged on the unrounded ratio, so 0.996 is shown as 1.00 and still misses the target.
    if (target) row.met = ra / rb >= 1.0 ? Met::Yes : Met::No;
  }
  t.Add(row);
}

// Our store's file layer calls per unit of work, median over the samples.
void BenchRun::PrintOpCounts() const {
  struct Line {
    const char* figure;
    const char* unit;
    const char* per;  // counter holding the units, "" = iterations, "*" = rows of the table
  };
  // Bulk and rebuild samples are one iteration for a whole table, so they are divided by the
  // table's row count. Day reads and scans carry their own count of rows.
  const Line lines[] = {{"durable_ours", "change", ""}, {"bulk_ours", "row", "*"},
                        {"bulk_ours_wide", "row", "*"}, {"lookup_ours", "lookup", ""},
                        {"day_ours", "row", "rows"},    {"scan_ours", "row", "rows"},
                        {"rebuild_ours", "record", "*"}};
  std::cout << "ours, file layer calls (counted):\n";
  for (const Line& l : lines) {
    const Figure& f = Figures()[l.figure];
    if (!f.ok()) continue;
    auto per = [&](const char* c) {
      return ResultTable::Fixed(f.Median([&](const Sample& s) {
        const std::string p = l.per;
        // A sample is divided by its own units before the median is taken, because iteration
        // counts can vary between samples. For instance, 1,200 reads over 400 iterations are 3.00
        // per lookup.
        const double units = p.empty() ? s.iterations : p == "*" ? opt_.rows : f.Counter(s, p);
        return f.Counter(s, c) / units;
      }),
                                2);
    };
    std::cout << "  " << l.figure << ": per " << l.unit << " " << per("seeks") << " seeks, " << per("reads")
              << " reads, " << per("writes") << " writes, " << per("forced") << " fsync\n";
  }
}

// (a): the fsync probes, the durable change of both sides, the floor.
void BenchRun::ReportDurable(ResultTable& t) {
  const std::string reps = std::to_string(opt_.reps);
  // Floor: the in-place fsync latency, median over the rounds.
  const Figure& fi = Figures()["fsync_in_place"];
  const Figure& fa = Figures()["fsync_append"];
  const Figure& fj = Figures()["fsync_journal_cycle"];
  const std::string rounds = "Google Benchmark, median of " + reps + " rounds";
  // Stays empty if the in-place probe failed; the rows below that need this latency are then left
  // out.
  std::optional<double> fsync;
  if (fi.ok()) fsync = fi.SecondsPerIteration();
  t.Add({"fsync after a 236-byte in-place write",
         fsync ? ResultTable::Fixed(*fsync * 1e3, 3) + " ms" : "failed: " + fi.error, "", "", "", Met::None,
         rounds + " (a)"});
  if (fa.ok()) {
    t.Add({"fsync after a 236-byte append (info)",
           ResultTable::Fixed(fa.SecondsPerIteration() * 1e3, 3) + " ms", "", "", "", Met::None, rounds});
  }
  // One cycle counts as two fsyncs, so its time is halved: 8 ms a cycle is shown as 4 ms.
  if (fj.ok()) {
    t.Add({"fsync in an append + cut-back cycle (info)",
           ResultTable::Fixed(fj.SecondsPerIteration() / 2 * 1e3, 3) + " ms", "", "", "", Met::None,
           rounds + ", per fsync"});
  }

  const Figure& dus = Figures()["durable_ours"];
  const Figure& dpeer = Figures()["durable_sqlite"];
  // Shown without a target; the verdict on a durable change comes from the floor rows further
  // down.
  AddRate(t, "(a) durable insert, journal on (record + 3 keys)", "durable_ours", "durable_sqlite", "", "/s",
          rounds, false);
  t.Add({"(a) forced writes per change", dus.ok() ? ResultTable::Fixed(dus.PerIteration("forced"), 2) : "-",
         dpeer.ok() ? ResultTable::Fixed(dpeer.PerIteration("forced"), 2) : "-", "", "", Met::None,
         "counted: file layer / VFS"});
  // The floor of a change: each forced write at the fsync latency of its
  // kind, the journal's after an append-and-cut-back cycle, the others after
  // an in-place write.
  const bool has_cycle = fj.ok();
  const double cycle_each = has_cycle ? fj.SecondsPerIteration() / 2 : 0.0;
  auto floor_of = [&](const Figure& f, double journal_each, double other_each) {
    // With 3 forced writes, 2 of them on the journal, 4 ms for a cycle fsync and 5 ms for one in
    // place, the floor is 2 x 4 + 1 x 5 = 13 ms.
    const double forced = f.PerIteration("forced");
    // The two counts come from different places, the file layer's hooks and the fsync timer.
    // Taking the smaller keeps the remainder from going below zero if they disagree.
    const double journal = std::min(forced, f.PerIteration("journal_syncs"));
    return journal * journal_each + (forced - journal) * other_each;
  };
  if (fsync && dus.ok()) {
    // Prices all forced writes as in-place ones. A change of 14 ms with the numbers above gives 14
    // / 15 = 0.93, which is below 1 because the journal's writes cost less than that.
    const double all_in_place = dus.SecondsPerIteration() / (dus.PerIteration("forced") * *fsync);
    t.Add({"(a) time per change / (forced writes x in-place fsync)", ResultTable::Fixed(all_in_place, 2), "",
           "", "", Met::None, rounds + " (info)"});
  }
  if (has_cycle && dus.ok()) {
    // The other extreme, all at the cycle's latency: 14 / 12 = 1.17.
    const double all_cycle = dus.SecondsPerIteration() / (dus.PerIteration("forced") * cycle_each);
    t.Add({"(a) time per change / (forced writes x cycle fsync)", ResultTable::Fixed(all_cycle, 2), "", "",
           "", Met::None, rounds + " (info)"});
  }
  if (fsync && has_cycle && dus.ok()) {
    const double fl = floor_of(dus, cycle_each, *fsync);
    // The mixed floor is the one with a target: 14 / 13 = 1.08 stays within 1.10.
    const double ro = dus.SecondsPerIteration() / fl;
    t.Add({"(a) journal forced writes per change", ResultTable::Fixed(dus.PerIteration("journal_syncs"), 2),
           "", "", "", Met::None, "counted around fsync (*.DIA)"});
    t.Add({"(a) time per change / floor of its forced writes", ResultTable::Fixed(ro, 2), "", "", "<= 1.10",
           ro <= 1.10 ? Met::Yes : Met::No, rounds + ", floor " + ResultTable::Fixed(fl * 1e3, 3) + " ms"});
  }
  const Figure& fd = Figures()["fdatasync_in_place"];
  // Dividing fsync's time by fdatasync's gives a ratio of speeds: 5 ms against 4 ms is 1.25.
  if (fd.ok() && fsync) {
    t.Add({"fdatasync after a 236-byte in-place write (info)",
           ResultTable::Fixed(fd.SecondsPerIteration() * 1e3, 3) + " ms", "",
           ResultTable::Fixed(*fsync / fd.SecondsPerIteration(), 2) + " x fsync's speed", "", Met::None,
           rounds});
  }
  const Figure& dm = Figures()["durable_ours_marked"];
  if (dm.ok() && dus.ok()) {
    const double with = 1.0 / dm.SecondsPerIteration();
    const double without = 1.0 / dus.SecondsPerIteration();
    // Both figures are from our store, so the peer column holds our own unmarked rate here and not
    // SQLite's.
    t.Add({"(a) user action: insert under the modified mark", RateText(with, "/s"),
           RateText(without, "/s") + " unmarked", ResultTable::Fixed(with / without, 2), "", Met::None,
           rounds + "; ratio = with / without the mark"});
    t.Add({"(a) forced writes per user action (marked)", ResultTable::Fixed(dm.PerIteration("forced"), 2),
           ResultTable::Fixed(dus.PerIteration("forced"), 2) + " unmarked", "", "", Met::None,
           "counted: file layer"});
    // The floor is built from the marked run's own counts, so extra forced writes raise the floor
    // as well as the time.
    if (fsync && has_cycle) {
      const double rm = dm.SecondsPerIteration() / floor_of(dm, cycle_each, *fsync);
      t.Add({"(a) marked action / floor of its forced writes", ResultTable::Fixed(rm, 2), "", "", "<= 1.10",
             rm <= 1.10 ? Met::Yes : Met::No, rounds});
    }
  }
  auto ms = [](double s) { return ResultTable::Fixed(s * 1e3, 3) + " ms"; };
  // Divides a sample's sync time by its calls, then takes the median over the samples. The max
  // avoids a division by zero when a run made no such call.
  auto mean_sync = [](const Figure& f) {
    return f.Median(
        [&](const Sample& s) { return f.Counter(s, "sync_s") / std::max(1.0, f.Counter(s, "sync_calls")); });
  };
  // The sample's time less its time in fsync, per iteration: 10 s with 9 s of fsync over 100
  // iterations leaves 10 ms.
  auto outside = [](const Figure& f) {
    return f.Median([&](const Sample& s) { return (s.seconds - f.Counter(s, "sync_s")) / s.iterations; });
  };
  if (dus.ok()) {
    // Against the change's own forced writes as timed within it: robust to
    // a disk whose load changes between the probes and the change.
    const double own =
        dus.Median([&](const Sample& s) { return s.seconds / std::max(1e-12, dus.Counter(s, "sync_s")); });
    // A value of 1.25 means that 80% of the change was spent inside fsync.
    t.Add({"(a) time per change / its own fsync time (info)", ResultTable::Fixed(own, 2), "", "", "",
           Met::None, "timed around fsync"});
    t.Add({"(a) mean fsync within a change (info)", ms(mean_sync(dus)),
           dpeer.ok() ? ms(mean_sync(dpeer)) : "-", "", "", Met::None, "timed around fsync"});
    t.Add({"(a) time per change outside fsync (info)", ms(outside(dus)),
           dpeer.ok() ? ms(outside(dpeer)) : "-", "", "", Met::None, "timed around fsync"});
  }
}

// (b): bulk insertion, lookups, day reads, full scans.
void BenchRun::ReportReads(ResultTable& t) {
  const std::string reps = std::to_string(opt_.reps);
  const std::string gb = "Google Benchmark, median of " + reps;
  const std::string clock = "steady_clock, median of " + reps;
  const std::string n = ResultTable::Grouped(opt_.rows);
  // Bulk samples time whole runs: each inserted opt_.rows rows.
  for (const char* name : {"bulk_ours", "bulk_sqlite"}) {
    // AddShot filed these runs as one iteration without a row count, so the counter has to be
    // added before AddRate asks for it.
    for (Sample& s : Figures()[name].samples) s.counters["rows"] = opt_.rows;
  }
  // With the planner's 8 buffers the rules bound it (9 page touches a row,
  // records written at once): no target. The tools' reserve is the figure.
  AddRate(t, "(b) bulk insertion of " + n + ", 8 buffers (info)", "bulk_ours", "bulk_sqlite", "rows",
          "rows/s", clock, false);
  // If the wide store did not start there are no samples to fill, and AddRate prints the error.
  // The SQLite figure is the same one as in the row above.
  for (Sample& s : Figures()["bulk_ours_wide"].samples) s.counters["rows"] = opt_.rows;
  AddRate(t, "(b) bulk insertion, the tools' reserve (" + std::to_string(wide_buffers_) + " buffers)",
          "bulk_ours_wide", "bulk_sqlite", "rows", "rows/s", clock, false);
  AddRate(t, "(b) random lookups by key 1 + record read", "lookup_ours", "lookup_sqlite", "", "/s",
          gb + " x " + n);
  AddRate(t, "(b) day reads by key 2 (seek + step), rows", "day_ours", "day_sqlite", "rows", "rows/s",
          gb + ", all " + std::to_string(ApptData::kDays) + " days");
  AddRate(t, "(b) full scan in key 1 order, rows", "scan_ours", "scan_sqlite", "rows", "rows/s",
          gb + ", 2 scans each", false);
  // A scan reads each record with one call (no record cache): its floor is
  // one positioned read of a record, measured here.
  const Figure& sc = Figures()["scan_ours"];
  const Figure& pr = Figures()["slot_read_pread"];
  if (sc.ok() && pr.ok()) {
    // Turns rows per second back into seconds per row: 800,000 rows/s is 1.25 us. Against a pread
    // of 1.2 us the ratio is 1.04, within the target.
    const double per_row = 1.0 / sc.Rate("rows");
    const double floor = pr.SecondsPerIteration();
    const double r = per_row / floor;
    t.Add({"(b) full scan per row / one positioned read", ResultTable::Fixed(r, 2),
           ResultTable::Fixed(per_row * 1e6, 3) + " us / " + ResultTable::Fixed(floor * 1e6, 3) + " us", "",
           "<= 1.10", r <= 1.10 ? Met::Yes : Met::No, gb});
  }
}

// (b): the rebuild, against an absolute target; the ratio is in speed.
void BenchRun::ReportRebuild(ResultTable& t) {
  const std::string clock = "steady_clock, median of " + std::to_string(opt_.reps);
  const std::string n = ResultTable::Grouped(opt_.rows);
  const Figure& rbo = Figures()["rebuild_ours"];
  const Figure& rbp = Figures()["rebuild_sqlite"];
  // The verdict depends on our time alone; if VACUUM failed, the row shows its error and has no
  // ratio.
  ResultTable::Row rb{
      "(b) rebuild of " + n + " records (peer: VACUUM)", "", "", "", "< 2 s (ours)", Met::None, clock};
  if (rbo.ok()) {
    const double so = rbo.Median([](const Sample& s) { return s.seconds; });
    rb.ours = ResultTable::Fixed(so, 3) + " s";
    // Strictly below: a median of exactly 2 s does not meet the target.
    rb.met = so < 2.0 ? Met::Yes : Met::No;
    if (rbp.ok()) {
      const double sp = rbp.Median([](const Sample& s) { return s.seconds; });
      rb.peer = ResultTable::Fixed(sp, 3) + " s";
      // Peer time over our time gives the ratio in speed: 3 s against 1.5 s is 2.00.
      rb.ratio = ResultTable::Fixed(sp / so, 2);
    } else {
      rb.peer = "failed: " + rbp.error;
    }
  } else {
    rb.ours = "failed: " + rbo.error;
    // Without a time for our side the target counts as missed.
    rb.met = Met::No;
  }
  t.Add(rb);
}

void BenchRun::Report() {
  ResultTable t;
  ReportDurable(t);
  // Also writes row counts into the bulk samples, so it does more than read the figures.
  ReportReads(t);
  ReportRebuild(t);
  const std::string n = ResultTable::Grouped(opt_.rows);
  std::cout << "\n==== Calvora record store against SQLite " << sqlite3_libversion() << " ("
            << planner_buffers_ << " page buffers; " << n << " APPTS rows) ====\n";
  t.Print(std::cout);
  std::cout << "ratio: ours / SQLite in speed (above 1 = ours faster); the floor row: ours "
               "time per change over its forced writes x the fsync latency.\n";
  std::cout << "SQLite: journal_mode=DELETE, synchronous=FULL, default cache; (a) autocommit, "
               "one transaction per row; (b) one transaction per phase.\n";
  std::cout << "SQLite plans:\n  " << plans_ << "\n";
  PrintOpCounts();
  const Figure& sl = Figures()["slot_read_file_layer"];
  const Figure& sp = Figures()["slot_read_pread"];
  // Printed only if both probes worked. It has no verdict; the difference is what the file layer's
  // way of reading adds to a single pread.
  if (sl.ok() && sp.ok()) {
    std::cout << "  a 236-byte slot read: file layer (seek + read) "
              << ResultTable::Fixed(sl.SecondsPerIteration() * 1e6, 2) << " us, one pread "
              << ResultTable::Fixed(sp.SecondsPerIteration() * 1e6, 2) << " us\n";
  }
  // Notes gathered by the phases, such as the outcome of the checks or a table that failed to
  // close, come last.
  for (const std::string& s : notes_) std::cout << s << "\n";
}

}  // namespace calvora::bench
