// The peer: the same APPTS rows in a SQLite database, one column per field
// and one index per key of our table:
//   key 1 -> UNIQUE (stamp); key 2 -> (tag, date, start_time);
//   key 3 -> (tag, project).
// Texts are BLOBs so that CP437 bytes and the binary sort keys in stamps
// pass unchanged. The database uses a rollback journal (journal_mode DELETE)
// through the forced-write counting VFS.
#pragma once
#include <cstdint>
#include <string>

#include "bench/appt_data.h"

struct sqlite3;
struct sqlite3_stmt;

namespace calvora::bench {

class SqliteAppts {
 public:
  SqliteAppts() = default;
  ~SqliteAppts();
  SqliteAppts(const SqliteAppts&) = delete;
  SqliteAppts& operator=(const SqliteAppts&) = delete;

  // Opens (creating when missing) the database at `path` with the given
  // `synchronous` setting ("FULL", "NORMAL", ...) and prepares the statements;
  // creates the table and its indexes when absent.
  bool Open(const std::string& path, const std::string& synchronous);
  void Close();

  bool Begin();
  bool Commit();
  // One row; in autocommit mode that is one durable transaction.
  bool Insert(const ApptFields& row);
  // The row whose stamp is `stamp`. OUT: row. False when absent or on error
  // (error() tells which).
  bool Lookup(const std::string& stamp, ApptFields& row);
  // The rows of `day` in key 2 order. OUT: last (the last row read).
  // Returns the number of rows, or -1 on error.
  int64_t ReadDay(DayNumber day, ApptFields& last);
  // Every row in key 1 order. OUT: last. Returns the count, -1 on error.
  int64_t ScanByStamp(ApptFields& last);
  bool Vacuum();
  // SQLite's plan for the day read and for the scan, one line each.
  std::string Plans();

  const std::string& error() const { return error_; }

 private:
  bool Exec(const char* sql);
  bool Prepare(const char* sql, sqlite3_stmt** out);
  bool Fail(const char* what);
  void ReadRow(sqlite3_stmt* s, ApptFields& row) const;
  std::string Plan(const char* sql);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* lookup_ = nullptr;
  sqlite3_stmt* day_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
  std::string error_;
};

}  // namespace calvora::bench
