/*
 * Runs inserts, lookups, day reads and scans on a SQLite database through four statements that
 * Open prepares once and Close finalises. Each operation binds what it needs, steps its statement
 * and resets it, ready for the next call. Open has to succeed first, since the operations work on
 * the handle and statements it leaves. Fail keeps SQLite's message in error_.
 */
#include "bench/sqlite_appts.h"

#include <sqlite3.h>

#include "bench/sync_counting_vfs.h"

namespace calvora::bench {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS appts(id INTEGER PRIMARY KEY, stamp BLOB NOT NULL,"
    " date INTEGER, tag BLOB, start_time INTEGER, end_time INTEGER, project BLOB,"
    " with_whom BLOB, topic BLOB, location BLOB);"
    "CREATE UNIQUE INDEX IF NOT EXISTS appts_k1 ON appts(stamp);"
    "CREATE INDEX IF NOT EXISTS appts_k2 ON appts(tag, date, start_time);"
    "CREATE INDEX IF NOT EXISTS appts_k3 ON appts(tag, project);";

// This order is shared by Insert's parameters 1 to 9 and ReadRow's columns 0 to 8; change all of
// them together.
constexpr const char* kColumns =
    "stamp, date, tag, start_time, end_time, project, with_whom, topic, location";

const std::string kInsert =
    std::string("INSERT INTO appts(") + kColumns + ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
const std::string kLookup = std::string("SELECT ") + kColumns + " FROM appts WHERE stamp = ?1";
// id is the rowid, which ends each index entry, so appts_k2 can deliver this order without a sort.
const std::string kDay =
    std::string("SELECT ") + kColumns + " FROM appts WHERE tag = ?1 AND date = ?2 ORDER BY start_time, id";
const std::string kScan = std::string("SELECT ") + kColumns + " FROM appts ORDER BY stamp";

// SQLITE_STATIC means SQLite keeps the pointer and copies nothing, so v must stay alive and
// unchanged while the statement runs. An empty string binds as a zero-length blob, not as NULL,
// and so satisfies NOT NULL.
void BindBlob(sqlite3_stmt* s, int col, const std::string& v) {
  sqlite3_bind_blob(s, col, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}

void ColumnBlob(sqlite3_stmt* s, int col, std::string& out) {
  // SQLite gives a null pointer for a zero-length blob as well as for NULL; both become an empty
  // string.
  const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
  const int n = sqlite3_column_bytes(s, col);
  out.assign(p ? p : "", p ? static_cast<size_t>(n) : 0);
}

}  // namespace

SqliteAppts::~SqliteAppts() { Close(); }

bool SqliteAppts::Fail(const char* what) {
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no database");
  return false;
}

bool SqliteAppts::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? true : Fail(sql);
}

bool SqliteAppts::Prepare(const char* sql, sqlite3_stmt** out) {
  return sqlite3_prepare_v2(db_, sql, -1, out, nullptr) == SQLITE_OK ? true : Fail(sql);
}

bool SqliteAppts::Open(const std::string& path, const std::string& synchronous) {
  Close();
  if (!SyncCountingVfs::Register()) return Fail("registering the counting VFS");
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // A failed open usually still yields a handle, kept in db_ so that Fail can read its message and
  // Close can release it.
  if (sqlite3_open_v2(path.c_str(), &db_, flags, SyncCountingVfs::kName) != SQLITE_OK) {
    return Fail(path.c_str());
  }
  const std::string pragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=" + synchronous + ";";
  // The table must exist before statements naming it can be prepared.
  return Exec(pragmas.c_str()) && Exec(kSchema) && Prepare(kInsert.c_str(), &insert_) &&
         Prepare(kLookup.c_str(), &lookup_) && Prepare(kDay.c_str(), &day_) && Prepare(kScan.c_str(), &scan_);
}

void SqliteAppts::Close() {
  // sqlite3_close refuses a connection with unfinalised statements, so they go first. Finalising
  // null does nothing, which lets Close follow a partial Open or another Close.
  for (sqlite3_stmt** s : {&insert_, &lookup_, &day_, &scan_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteAppts::Begin() { return Exec("BEGIN"); }
bool SqliteAppts::Commit() { return Exec("COMMIT"); }
// SQLite rejects VACUUM inside an open transaction, so Commit must come before it.
bool SqliteAppts::Vacuum() { return Exec("VACUUM"); }

bool SqliteAppts::Insert(const ApptFields& row) {
  sqlite3_stmt* s = insert_;
  BindBlob(s, 1, row.stamp);
  sqlite3_bind_int(s, 2, row.date);
  BindBlob(s, 3, row.tag);
  sqlite3_bind_int(s, 4, row.start);
  sqlite3_bind_int(s, 5, row.end);
  BindBlob(s, 6, row.project);
  BindBlob(s, 7, row.with);
  BindBlob(s, 8, row.topic);
  BindBlob(s, 9, row.location);
  const int rc = sqlite3_step(s);
  // Resetting after a failed step reports the same error again, so Fail still finds the right
  // message.
  sqlite3_reset(s);
  return rc == SQLITE_DONE ? true : Fail("insert");
}

void SqliteAppts::ReadRow(sqlite3_stmt* s, ApptFields& row) const {
  ColumnBlob(s, 0, row.stamp);
  row.date = sqlite3_column_int(s, 1);
  ColumnBlob(s, 2, row.tag);
  row.start = sqlite3_column_int(s, 3);
  row.end = sqlite3_column_int(s, 4);
  ColumnBlob(s, 5, row.project);
  ColumnBlob(s, 6, row.with);
  ColumnBlob(s, 7, row.topic);
  ColumnBlob(s, 8, row.location);
}

bool SqliteAppts::Lookup(const std::string& stamp, ApptFields& row) {
  // False also means an absent row, so an older error must not linger.
  error_.clear();
  BindBlob(lookup_, 1, stamp);
  const int rc = sqlite3_step(lookup_);
  // Column values are valid only until the reset, so they are copied out first; without a match,
  // row stays unchanged.
  if (rc == SQLITE_ROW) ReadRow(lookup_, row);
  sqlite3_reset(lookup_);
  if (rc == SQLITE_ROW) return true;
  return rc == SQLITE_DONE ? false : Fail("lookup");
}

int64_t SqliteAppts::ReadDay(DayNumber day, ApptFields& last) {
  // Static because the bound pointer outlives this call.
  static const std::string kTag = "CMP";
  BindBlob(day_, 1, kTag);
  sqlite3_bind_int(day_, 2, day);
  int64_t n = 0;
  int rc;
  while ((rc = sqlite3_step(day_)) == SQLITE_ROW) {
    ReadRow(day_, last);
    ++n;
  }
  sqlite3_reset(day_);
  // On failure the rows counted so far are dropped for -1; a day without rows gives 0 and leaves
  // last as it was.
  return rc == SQLITE_DONE ? n : (Fail("day read"), -1);
}

int64_t SqliteAppts::ScanByStamp(ApptFields& last) {
  int64_t n = 0;
  int rc;
  while ((rc = sqlite3_step(scan_)) == SQLITE_ROW) {
    ReadRow(scan_, last);
    ++n;
  }
  sqlite3_reset(scan_);
  return rc == SQLITE_DONE ? n : (Fail("scan"), -1);
}

std::string SqliteAppts::Plan(const char* sql) {
  sqlite3_stmt* s = nullptr;
  // The query is only explained, not run, so its parameters can stay unbound.
  const std::string q = std::string("EXPLAIN QUERY PLAN ") + sql;
  if (!Prepare(q.c_str(), &s)) return error_;
  std::string plan;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    if (!plan.empty()) plan += "; ";
    plan += detail ? detail : "?";
  }
  sqlite3_finalize(s);
  return plan;
}

std::string SqliteAppts::Plans() {
  return "day read: " + Plan(kDay.c_str()) + "\n  full scan: " + Plan(kScan.c_str());
}

}  // namespace calvora::bench
