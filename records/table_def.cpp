/*
 * Holds the constant table that describes the planner's data tables, and the lookups on it by id,
 * number and name. KeyDescriptionsOf and BuildTableKey both take their row through TableDefOf, so
 * the key lengths given to the store and the key texts built from a record come from the same row.
 * The rows must stay in table-number order, because TableDefOf indexes by number instead of
 * searching.
 */
#include "records/table_def.h"

#include "datetime/text.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/name_record.h"
#include "records/project_record.h"
#include "records/todo_record.h"

namespace calvora {
namespace {

constexpr KeyDef kUnique16{16, false};
constexpr KeyDef kEqual16{16, true};
constexpr KeyDef kUnique30{30, false};
constexpr KeyDef kEqual30{30, true};

using A = ApptRecord;
using L = DailyLogRecord;
using E = ExpenseRecord;
using T = TodoRecord;
using P = ProjectRecord;
using N = NameRecord;

// In table-number order; index = number - 1.
constexpr std::array<TableDef, kTableCount> kTables = {{
    {TableId::Projects,
     "PROJECTS",
     P::kLength,
     1,
     {kUnique30, {}, {}},
     P::BuildKey,
     P::kColumns,
     DayKey::None},
    {TableId::Todo,
     "TODO",
     T::kLength,
     3,
     {kUnique16, kEqual16, kEqual16},
     T::BuildKey,
     T::kColumns,
     DayKey::Date},
    {TableId::Done,
     "DONE",
     T::kLength,
     3,
     {kUnique16, kEqual16, kEqual16},
     T::BuildKey,
     T::kColumns,
     DayKey::Date},
    {TableId::Expense,
     "EXPENSE",
     E::kLength,
     3,
     {kUnique16, kEqual16, kEqual30},
     E::BuildKey,
     E::kColumns,
     DayKey::Date},
    {TableId::DailyLog,
     "DAILYLOG",
     L::kLength,
     3,
     {kUnique16, kEqual16, kEqual30},
     L::BuildKey,
     L::kColumns,
     DayKey::DateStartTime},
    {TableId::Appts,
     "APPTS",
     A::kLength,
     3,
     {kUnique16, kEqual16, kEqual30},
     A::BuildKey,
     A::kColumns,
     DayKey::DateStartTime},
    {TableId::Names,
     "NAMES",
     N::kLength,
     2,
     {kUnique16, kEqual30, {}},
     N::BuildKey,
     N::kColumns,
     DayKey::None},
}};

// Changing a layout's length stops the build here, as records stored with the old length would no
// longer fit it.
static_assert(ProjectRecord::kLength == 132 && TodoRecord::kLength == 326 && ExpenseRecord::kLength == 114 &&
              DailyLogRecord::kLength == 155 && ApptRecord::kLength == 236 && NameRecord::kLength == 273);

}  // namespace

// `id` must be one of the TableId enumerators, as the index is taken from it directly: Appts, 6,
// reads element 5.
const TableDef& TableDefOf(TableId id) { return kTables[static_cast<size_t>(id) - 1]; }

std::optional<TableId> TableOfNumber(int number) {
  if (number < 1 || number > kTableCount) return std::nullopt;
  return static_cast<TableId>(number);
}

// The whole name must match, so "appts" finds APPTS and "APPTS.DAT" finds nothing. The names in
// kTables must stay in upper case for that.
std::optional<TableId> TableOfName(std::string_view name) {
  std::string wanted = UpCase(name);
  for (const TableDef& t : kTables) {
    if (wanted == t.name) return t.id;
  }
  return std::nullopt;
}

KeyDescriptions KeyDescriptionsOf(TableId id) {
  const TableDef& t = TableDefOf(id);
  KeyDescriptions d;
  for (int k = 1; k <= t.key_count; ++k) {
    d.Set(k, t.keys[k - 1].length, t.keys[k - 1].equal_allowed);
  }
  return d;
}

std::string BuildTableKey(TableId id, std::span<const uint8_t> record, int key) {
  const TableDef& t = TableDefOf(id);
  // PROJECTS has one key, so key 2 gives an empty text without calling its builder.
  if (key < 1 || key > t.key_count) return {};
  return t.build_key(record, key);
}

KeyBuilder KeyBuilderOf(TableId id) {
  // `id` is captured by value, so the builder stays valid after this call returns.
  return [id](std::span<const uint8_t> record, int key) { return BuildTableKey(id, record, key); };
}

}  // namespace calvora
