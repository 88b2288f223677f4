// Our side: the APPTS table in the record store, used the way the planner
// uses it (a record and its three keys per insertion, key 2 seek-and-step
// for a day, key 1 for lookups and whole-table reads).
#pragma once
#include <cstdint>
#include <string>

#include "bench/appt_data.h"
#include "store/store.h"

namespace calvora::bench {

class StoreAppts {
 public:
  StoreAppts() = default;
  ~StoreAppts();
  StoreAppts(const StoreAppts&) = delete;
  StoreAppts& operator=(const StoreAppts&) = delete;

  // Creates the table `name` empty (deleting old files).
  bool Create(const std::string& name);
  bool Open(const std::string& name, bool journal);
  bool Close();
  bool is_open() const { return handle_ != nullptr; }

  // The record, then keys 1, 2, 3.
  bool Insert(const ApptBytes& record);
  // The same as one user action: under the modified mark, set before the
  // record and cleared after key 3 (what the planner's writers do).
  bool InsertMarked(const ApptBytes& record);
  // Key 1 lookup and the record read. OUT: record. False when absent or on
  // error (error() is empty when merely absent).
  bool Lookup(const std::string& stamp, ApptBytes& record);
  // The records of `day` by key 2, stopping at another date or tag.
  // OUT: last. Returns the count, -1 on error.
  int64_t ReadDay(DayNumber day, ApptBytes& last);
  // Every record in key 1 order. OUT: last. Returns the count, -1 on error.
  int64_t ScanByKey1(ApptBytes& last);
  // Rebuilds the closed table `name` from its data file.
  bool Rebuild(const std::string& name);
  // Entries of key `key` of the open table; -1 on error.
  int64_t KeyEntries(int key);
  uint32_t LiveCount() const;

  // The first failure: operation and StoreError.
  const std::string& error() const { return error_; }

 private:
  bool Check(const char* what);

  TableHandle handle_ = nullptr;
  std::string error_;
};

}  // namespace calvora::bench
