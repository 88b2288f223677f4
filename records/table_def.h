// The seven tables of the planner, one row each: number, name (the file-name
// stem in the current directory), record length, keys, key builder, the
// layout's fields as dumped and how a day's records are found. A table's
// layout and key builder live in its record class (records/*_record.h).
//
// | no. | name     | record length | keys (length, equal keys allowed)   |
// |-----|----------|---------------|-------------------------------------|
// | 1   | PROJECTS | 132           | (30, no)                            |
// | 2   | TODO     | 326           | (16, no) (16, yes) (16, yes)        |
// | 3   | DONE     | 326           | (16, no) (16, yes) (16, yes)        |
// | 4   | EXPENSE  | 114           | (16, no) (16, yes) (30, yes)        |
// | 5   | DAILYLOG | 155           | (16, no) (16, yes) (30, yes)        |
// | 6   | APPTS    | 236           | (16, no) (16, yes) (30, yes)        |
// | 7   | NAMES    | 273           | (16, no) (30, yes)                  |
//
// Read by day through key 2: TODO, DONE, EXPENSE on Tag + DateSortKey(Date);
// DAILYLOG, APPTS on that + TimeSortKey(StartTime); PROJECTS, NAMES not.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/field_column.h"
#include "store/store.h"

namespace calvora {

enum class TableId : uint8_t {
  Projects = 1,
  Todo = 2,
  Done = 3,
  Expense = 4,
  DailyLog = 5,
  Appts = 6,
  Names = 7,
};
inline constexpr int kTableCount = 7;
inline constexpr int kTableMaxKeys = 3;
inline constexpr std::array<TableId, kTableCount> kAllTables = {
    TableId::Projects, TableId::Todo,  TableId::Done, TableId::Expense,
    TableId::DailyLog, TableId::Appts, TableId::Names};

// Key numbers by what they order. Key 1 finds a record again: the Stamp
// (PROJECTS: the Code), unique. Key 2: a day's records in order (NAMES: by
// SortName). Key 3: by project (APPTS), by month and project (EXPENSE,
// DAILYLOG), by due date (TODO, DONE).
inline constexpr int kKeyStamp = 1;
inline constexpr int kKeyProjectCode = 1;
inline constexpr int kKeyDay = 2;
inline constexpr int kKeySortName = 2;
inline constexpr int kKeyProject = 3;
inline constexpr int kKeyMonthProject = 3;
inline constexpr int kKeyDueDate = 3;

struct KeyDef {
  uint8_t length = 0;
  bool equal_allowed = false;
};

// What key 2 begins with, for reading the records of one day.
enum class DayKey : uint8_t {
  None,           // the table is not read by day
  Date,           // Tag + DateSortKey(Date)
  DateStartTime,  // Tag + DateSortKey(Date) + TimeSortKey(StartTime)
};

// Key `key` (1..key count) of a stored record of at least the record length.
using RecordKeyBuilder = std::string (*)(std::span<const uint8_t> record, int key);

struct TableDef {
  TableId id;
  const char* name;  // at most 8 characters, no drive or directory
  uint32_t record_length;
  uint8_t key_count;  // 1 to kTableMaxKeys
  std::array<KeyDef, kTableMaxKeys> keys;
  RecordKeyBuilder build_key;
  std::span<const FieldColumn> columns;  // in record order, StoreLink left out
  DayKey day_key;
};

const TableDef& TableDefOf(TableId id);
// The table of number 1..7; nullopt for any other.
std::optional<TableId> TableOfNumber(int number);
// The table named `name`, in any mix of case; nullopt when there is none.
std::optional<TableId> TableOfName(std::string_view name);
inline const char* TableName(TableId id) { return TableDefOf(id).name; }

// The 200-byte key description block of the table: (length, equal) for key
// 1, 2, 3 in turn, the rest zero.
KeyDescriptions KeyDescriptionsOf(TableId id);

// Key `key` (1..key count) of a stored record of the table, cut to 30
// characters; empty for a key number out of range or a short record.
std::string BuildTableKey(TableId id, std::span<const uint8_t> record, int key);
// The table's key builder in the form the record store takes.
KeyBuilder KeyBuilderOf(TableId id);

}  // namespace calvora
