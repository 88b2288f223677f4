// One run of the record store benchmark, phase by phase, in the current
// directory (a fresh one): the store must be started with the planner's
// buffers. Each phase leaves its figures in Figures(); Report prints the one
// table.
//
// Phases, in this order:
//   DurablePhase   (a) journal on, each change forced; fsync probes in turns
//   BulkPhase      (b) journal off, bulk insertion; its last table stays
//   Checks         content of both sides against the generated rows
//   ReadPhase      (b) lookups, day reads, full scans on the bulk tables
//   RebuildPhase   (b) rebuild of a copy of the bulk table, VACUUM of the peer
//   WideCachePhase bulk insertion again with an unlimited store, for comparison
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/appt_data.h"
#include "bench/fsync_probe.h"
#include "bench/result_table.h"

namespace calvora::bench {

class StoreAppts;
class SqliteAppts;

struct Options {
  uint32_t rows = 100'000;
  int reps = 3;
};

class BenchRun {
 public:
  explicit BenchRun(const Options& opt);
  ~BenchRun();

  void DurablePhase();
  void BulkPhase();
  void Checks();
  void ReadPhase();
  void RebuildPhase();
  void WideCachePhase();
  void Report();

 private:
  void RunRegistered();
  void RegisterFsync(const std::string& name, FsyncProbe::Mode mode);
  std::string BulkOurs(const std::string& figure, const char* table);
  std::string BulkSqlite();
  void RegisterLookups();
  void RegisterDayReads();
  void RegisterScans();
  void RegisterSlotReads();
  std::string PrepareRebuildOurs();
  std::string CheckRebuiltOurs();

  void ReportDurable(ResultTable& t);
  void ReportReads(ResultTable& t);
  void ReportRebuild(ResultTable& t);
  void PrintOpCounts() const;
  void AddRate(ResultTable& t, const std::string& label, const std::string& ours, const std::string& peer,
               const std::string& counter, const std::string& unit, const std::string& timing,
               bool target = true);
  void Note(const std::string& s) { notes_.push_back(s); }

  Options opt_;
  ApptData data_;
  int planner_buffers_ = 0;
  int wide_buffers_ = 0;
  // The bulk tables, open for the read phase.
  std::shared_ptr<StoreAppts> ours_;
  std::shared_ptr<SqliteAppts> peer_;
  std::string plans_;
  std::vector<std::string> notes_;
};

}  // namespace calvora::bench
