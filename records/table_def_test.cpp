// The seven tables' definitions, key descriptions and key builders.
#include "records/table_def.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/name_record.h"
#include "records/project_record.h"
#include "records/todo_record.h"

namespace calvora {
namespace {

// Takes bytes as numbers because sort keys contain zero bytes, at which a string made from a
// literal would end.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

constexpr DayNumber kJan1992 = 143175;  // 1 January 1992, sort key 00 02 2F 47
// 143175 is 0x00022F47: the sort key has the high byte first, so comparing bytes orders dates as
// numbers do.
const std::string kJanKey = B({0x00, 0x02, 0x2F, 0x47});
const std::string k30(30, 'P');  // a project code of the full 30 characters

TEST(TableDef, NamesNumbersLengthsAndKeyCounts) {
  struct Row {
    int number;
    const char* name;
    uint32_t length;
    int keys;
  } rows[] = {{1, "PROJECTS", 132, 1}, {2, "TODO", 326, 3},  {3, "DONE", 326, 3}, {4, "EXPENSE", 114, 3},
              {5, "DAILYLOG", 155, 3}, {6, "APPTS", 236, 3}, {7, "NAMES", 273, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::optional<TableId> id = TableOfNumber(r.number);
    ASSERT_TRUE(id.has_value());
    const TableDef& d = TableDefOf(*id);
    EXPECT_STREQ(d.name, r.name);
    EXPECT_EQ(d.record_length, r.length);
    EXPECT_EQ(d.key_count, r.keys);
    EXPECT_EQ(TableOfName(r.name), id);
  }
  // Case is ignored, but a part of a name or a file name with its extension is not accepted.
  EXPECT_EQ(TableOfName("appts"), TableId::Appts);
  EXPECT_EQ(TableOfName("APPT"), std::nullopt);
  EXPECT_EQ(TableOfName("APPTS.DAT"), std::nullopt);
  EXPECT_EQ(TableOfNumber(0), std::nullopt);
  EXPECT_EQ(TableOfNumber(8), std::nullopt);
}

TEST(TableDef, KeyDescriptionBlocks) {
  struct Row {
    TableId id;
    std::vector<uint8_t> head;  // the rest of the 200 bytes is zero
  } rows[] = {{TableId::Projects, {30, 0}},
              {TableId::Todo, {16, 0, 16, 1, 16, 1}},
              {TableId::Done, {16, 0, 16, 1, 16, 1}},
              {TableId::Expense, {16, 0, 16, 1, 30, 1}},
              {TableId::DailyLog, {16, 0, 16, 1, 30, 1}},
              {TableId::Appts, {16, 0, 16, 1, 30, 1}},
              {TableId::Names, {16, 0, 30, 1}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(TableName(r.id));
    // Starting from zeros makes the comparison cover the unused rest too: NAMES fills bytes 0 to
    // 3, and bytes 4 to 199 must be zero.
    std::array<uint8_t, 200> want{};
    std::copy(r.head.begin(), r.head.end(), want.begin());
    EXPECT_EQ(KeyDescriptionsOf(r.id).bytes, want);
  }
}

// One record and key number with the key text expected. `record` is a copy, so a case outlives the
// record object it was made from.
struct KeyCase {
  const char* name;
  TableId table;
  std::vector<uint8_t> record;
  int key;
  std::string want;
};

std::vector<uint8_t> Bytes(std::span<const uint8_t> b) { return {b.begin(), b.end()}; }

// Two rules show in the expected texts. A key holds 30 characters, so after the 3 of the tag and
// the 4 of a date there is room for 23 of the project code, or 27 without the date. Key 3 of
// DAILYLOG and EXPENSE uses the first day of the month, so records of 21 and 31 January both carry
// kJanKey there, while key 2 keeps the day itself.
std::vector<KeyCase> KeyCases() {
  ApptRecord appt = ApptRecord::Blank("CMPstamp0001");
  appt.SetDate(kJan1992);
  appt.SetStartTime(34200);  // 00 00 85 98
  appt.SetProject(k30);
  DailyLogRecord log = DailyLogRecord::Blank("CMPlog");
  log.SetDate(kJan1992 + 20);  // 21 January: key 3 takes the 1st
  log.SetStartTime(0);
  log.SetProject(k30);
  ExpenseRecord exp = ExpenseRecord::Blank("CMPexp");
  exp.SetDate(kJan1992 + 30);  // 31 January
  exp.SetProject("ACME");
  ExpenseRecord exp30 = exp;
  exp30.SetProject(k30);
  EXPECT_EQ(exp30.Project(), k30);  // the field keeps all 30
  TodoRecord todo = TodoRecord::Blank("CMPtodo");
  todo.SetDate(kJan1992);
  todo.SetDueDate(NoDate);
  NameRecord name = NameRecord::Blank("CMPname");
  name.SetSortName("SMITH");
  ProjectRecord proj;
  proj.SetCode(k30);
  ExpenseRecord undated = ExpenseRecord::Blank("CMPx");
  undated.SetDate(NoDate);
  const std::string ff = B({0xFF, 0xFF, 0xFF, 0xFF});
  return {
      {"APPTS 1", TableId::Appts, Bytes(appt.bytes()), 1, "CMPstamp0001"},
      {"APPTS 2", TableId::Appts, Bytes(appt.bytes()), 2, "CMP" + kJanKey + B({0, 0, 0x85, 0x98})},
      {"APPTS 3 holds 27 of a 30-character code", TableId::Appts, Bytes(appt.bytes()), 3,
       "CMP" + k30.substr(0, 27)},
      {"DAILYLOG 2", TableId::DailyLog, Bytes(log.bytes()), 2,
       "CMP" + B({0x00, 0x02, 0x2F, 0x5B}) + B({0, 0, 0, 0})},
      {"DAILYLOG 3 holds 23 of a 30-character code", TableId::DailyLog, Bytes(log.bytes()), 3,
       "CMP" + kJanKey + k30.substr(0, 23)},
      {"EXPENSE 2", TableId::Expense, Bytes(exp.bytes()), 2, "CMP" + B({0x00, 0x02, 0x2F, 0x65})},
      {"EXPENSE 3 month start", TableId::Expense, Bytes(exp.bytes()), 3, "CMP" + kJanKey + "ACME"},
      {"EXPENSE 3 holds 23 of a 30-character code", TableId::Expense, Bytes(exp30.bytes()), 3,
       "CMP" + kJanKey + k30.substr(0, 23)},
      {"EXPENSE 3 of NoDate", TableId::Expense, Bytes(undated.bytes()), 3, "CMP" + ff},
      {"TODO 2", TableId::Todo, Bytes(todo.bytes()), 2, "CMP" + kJanKey},
      {"DONE 3 of NoDate", TableId::Done, Bytes(todo.bytes()), 3, "CMP" + ff},
      {"NAMES 2", TableId::Names, Bytes(name.bytes()), 2, "CMPSMITH"},
      {"PROJECTS 1 keeps all 30", TableId::Projects, Bytes(proj.bytes()), 1, k30},
      {"PROJECTS has no key 2", TableId::Projects, Bytes(proj.bytes()), 2, ""},
      {"NAMES has no key 3", TableId::Names, Bytes(name.bytes()), 3, ""},
      {"short record", TableId::Names, std::vector<uint8_t>(100, 0), 1, ""},
  };
}

TEST(TableDef, KeyBuilders) {
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildTableKey(c.table, c.record, c.key), c.want);
    EXPECT_EQ(KeyBuilderOf(c.table)(c.record, c.key), c.want);
  }
}

// Bytes a field takes in the record.
uint32_t FieldSize(const FieldColumn& c) {
  // A Text or Stamp takes one byte for its length in front of its `max` characters, so a `max` of
  // 30 fills 31 bytes.
  switch (c.kind) {
    case FieldKind::Stamp:
    case FieldKind::Text: return c.max + 1u;
    case FieldKind::Date:
    case FieldKind::Time: return 4;
    case FieldKind::Amount: return 6;
    case FieldKind::YesNo:
    case FieldKind::Byte: return 1;
  }
  return 0;
}

const FieldColumn* FindColumn(const TableDef& t, std::string_view name) {
  for (const FieldColumn& c : t.columns) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// Each row's fields cover its record from StoreLink's end to the last byte,
// one after another, and every Text or Stamp has room.
TEST(TableDef, FieldsTileTheRecord) {
  for (TableId id : kAllTables) {
    const TableDef& t = TableDefOf(id);
    SCOPED_TRACE(t.name);
    // StoreLink takes the first 4 bytes and has no column.
    uint32_t at = 4;
    for (const FieldColumn& c : t.columns) {
      EXPECT_EQ(c.offset, at) << c.name;
      if (c.kind == FieldKind::Text || c.kind == FieldKind::Stamp) {
        EXPECT_GT(c.max, 0) << c.name;
      }
      // Goes on from the offset the column states, so one misplaced field does not carry its error
      // through the rest of the row.
      at = c.offset + FieldSize(c);
    }
    // The last field must end where the record ends: for PROJECTS the columns fill bytes 4 to 131.
    EXPECT_EQ(at, t.record_length);
  }
}

// A row's day key agrees with its key builder: key 2 of a record dated
// 1 January 1992 at 9:30 begins as ReadDay seeks it.
TEST(TableDef, DayKeyIsWhatKeyTwoBeginsWith) {
  for (TableId id : kAllTables) {
    const TableDef& t = TableDefOf(id);
    SCOPED_TRACE(t.name);
    const FieldColumn* date = FindColumn(t, "Date");
    const FieldColumn* tag = FindColumn(t, "Tag");
    const FieldColumn* start = FindColumn(t, "StartTime");
    // Ties the day key to the columns: a table with a Date field is read by day, and one with
    // StartTime also orders the day by time.
    EXPECT_EQ(t.day_key == DayKey::None, date == nullptr);
    EXPECT_EQ(t.day_key == DayKey::DateStartTime, start != nullptr);
    // PROJECTS and NAMES stop here; NAMES does have a key 2, but it orders by SortName.
    if (t.day_key == DayKey::None) continue;
    ASSERT_NE(tag, nullptr);
    std::vector<uint8_t> rec(t.record_length, 0);
    const std::string cmp = "CMP";
    // Written by offset instead of through a record class, so one loop fits each layout: length
    // byte 3, then the letters.
    rec[tag->offset] = 3;
    std::copy(cmp.begin(), cmp.end(), rec.begin() + tag->offset + 1);
    // The record stores the number low byte first, the key high byte first.
    put_i32le(&rec[date->offset], kJan1992);
    std::string want = "CMP" + kJanKey;
    if (start != nullptr) {
      put_i32le(&rec[start->offset], 34200);
      want += TimeSortKey(34200);
    }
    // Compares the beginning alone, 7 bytes for a Date key and 11 with the start time.
    EXPECT_EQ(BuildTableKey(id, rec, 2).substr(0, want.size()), want);
  }
}

TEST(TableDef, NoDateSortsAfterEveryRealDateOfTheTag) {
  TodoRecord late = TodoRecord::Blank("a");
  late.SetDueDate(kLastDay);
  TodoRecord none = TodoRecord::Blank("b");
  none.SetDueDate(NoDate);
  // std::string compares its chars as unsigned bytes, so the FF bytes of NoDate rank above the
  // bytes of kLastDay.
  EXPECT_LT(BuildTableKey(TableId::Todo, late.bytes(), 3), BuildTableKey(TableId::Todo, none.bytes(), 3));
}

}  // namespace
}  // namespace calvora
