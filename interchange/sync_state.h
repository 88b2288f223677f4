// CALVORA.SYN, beside the tables: what `calvdb sync` saw of every item at
// the end of its last run, so that the next run can tell which side changed.
//
// ASCII text, one line per entry ending in LF, fields separated by one tab.
// Texts (uid, file, dir) are percent-encoded: every byte below 0x21 or above
// 0x7E, and '%' itself, as %XX (upper-case hex), so no field holds a tab.
//
// | line   | fields (in order)                          | meaning                              |
// |--------|--------------------------------------------|--------------------------------------|
// | first  | "calvora-sync", "1"                        | magic and format version             |
// | C      | "C", name, dir                             | a collection: calendar, tasks or     |
// |        |                                            | contacts, and its absolute directory;|
// |        |                                            | the I lines after it belong to it    |
// | I      | "I", uid, file, size, mtime_ns, inode,     | an item: one file of the directory   |
// |        | kind, expanded, records                    | and the records made from it         |
// | last   | "E", count                                 | end: the number of I lines           |
//
// I fields: uid the item's UID; file its name in the directory (no '/');
// size, mtime_ns (st_mtim in nanoseconds), inode the file's as last seen,
// decimal; kind "w" (one record, changes go both ways) or "r" (copies of a
// recurring or many-day item, read-only); expanded the DayNumber of the day
// a read-only item's copies were made (0 for "w"); records one or more
// "STAMPHEX:HASH" joined by ',' ("-" for none, a read-only item whose rule
// gives no copy within the window), STAMPHEX the record's Stamp in hex (2 to 32
// digits), HASH 16 hex digits of SyncRecordHash at the last sync.
//
// The whole file is checked on read: a line of another form, a field out of
// range, a file named twice in a collection, a missing or wrong end line is
// a fault with its line number.
// It is written whole to CALVORA.SYN.tmp, forced, and renamed over the old
// file, so it is always the old state or the new one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/datetime.h"

namespace calvora::interchange {

struct SyncRecordMark {
  std::string stamp;  // key 1 of the record
  uint64_t hash = 0;  // SyncRecordHash when last in step
  friend bool operator==(const SyncRecordMark&, const SyncRecordMark&) = default;
};

struct SyncItem {
  std::string uid;
  std::string file;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t inode = 0;
  bool read_only = false;
  DayNumber expanded = 0;
  std::vector<SyncRecordMark> records;  // one for an item that is not read-only
  friend bool operator==(const SyncItem&, const SyncItem&) = default;
};

struct SyncCollection {
  std::string name;  // "calendar", "tasks", "contacts"
  std::string dir;
  std::vector<SyncItem> items;
  friend bool operator==(const SyncCollection&, const SyncCollection&) = default;
};

class SyncState {
 public:
  static constexpr std::string_view kFileName = "CALVORA.SYN";
  static constexpr size_t kMaxFileBytes = size_t{512} << 20;
  static constexpr size_t kMaxLineBytes = size_t{4} << 20;

  // Reads the text of a state file. Returns false with `why` ("line N:
  // what") on any fault; `out` is then unspecified.
  static bool Parse(std::string_view text, SyncState& out, std::string& why);
  std::string Serialize() const;

  // Reads `path`; a missing file is an empty state. OUT: out, why.
  static bool Load(const std::string& path, SyncState& out, std::string& why);
  // Writes the state through `path`.tmp renamed over `path`. OUT: why.
  bool Save(const std::string& path, std::string& why) const;

  // The collection `name`, or nullptr.
  const SyncCollection* Find(std::string_view name) const;
  // Puts `c` in place of the collection of its name (or adds it).
  void Put(SyncCollection c);

  std::vector<SyncCollection> collections;
};

}  // namespace calvora::interchange
