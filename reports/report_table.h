// One table read by a report, in the frame every use of a table follows:
// opened through the data set (a missing table is created empty, a stale
// index rebuilt), checked, read in key order, closed when the reader goes.
//
// A failure that is not the end of a scan (the table cannot be opened, a
// damaged page) throws ReportFailure, which ends the report; RunReport turns
// it into the report's failure message.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/datetime.h"
#include "records/table_def.h"
#include "store/store.h"

namespace calvora {

class ReportFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Counts what a report read. With `trace` set, every record read is also
// listed (table, record number), so a benchmark can replay the bare reads.
struct ReportRead {
  TableId table;
  uint32_t record_number;
};
struct ReportTally {
  uint64_t records_read = 0;
  std::vector<ReportRead>* trace = nullptr;
};

class ReportTable {
 public:
  ReportTable(TableId id, ReportTally& tally);
  ~ReportTable();
  ReportTable(const ReportTable&) = delete;
  ReportTable& operator=(const ReportTable&) = delete;

  // The next Next() yields the first entry of `key` not below `text`.
  void Seek(int key, std::string_view text);
  // The next Next() yields the first record of `day` in key kKeyDay (and
  // then the later ones; the reader stops at another date).
  void SeekDay(DayNumber day);
  // The next Next() yields the first entry of `key`.
  void Reset(int key);
  // Reads the record of the next entry into `record`; false at the end.
  template <class Record>
  bool Next(Record& record) {
    return NextBytes(record.mutable_bytes());
  }
  // Reads the record of the first entry of `key` equal to `text`; false when
  // there is none.
  template <class Record>
  bool Lookup(int key, std::string_view text, Record& record) {
    return LookupBytes(key, text, record.mutable_bytes());
  }

 private:
  bool NextBytes(std::span<uint8_t> record);
  bool LookupBytes(int key, std::string_view text, std::span<uint8_t> record);
  void Read(uint32_t record_number, std::span<uint8_t> record);
  [[noreturn]] void Fail(std::string_view step, StoreStatus status) const;

  TableId id_;
  ReportTally& tally_;
  TableHandle handle_ = nullptr;
  int key_ = 1;
  bool pending_ = false;  // Seek found an entry that Next has not yet read
  bool at_end_ = true;
  uint32_t record_number_ = 0;
  std::string entry_text_;
};

}  // namespace calvora
