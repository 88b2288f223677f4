/*
 * Checks the dump text at three levels: single texts, dates, times and stamps; whole rows with
 * literal expected output; and generated records for every table in kAllTables. The last level
 * compares AppendDumpLine with DumpFields and JoinFields, so it shows that the two agree, while
 * the literal rows pin down what the text must be.
 */
#include "records/record_dump.h"

#include <gtest/gtest.h>

#include "records/appt_record.h"
#include "records/expense_record.h"
#include "records/name_record.h"
#include "records/table_def.h"

namespace calvora {
namespace {

TEST(RecordDump, TextsStayOnOneLineAndBecomeUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\tb", "a\\tb"},
      {"line\r\nend", "line\\r\\nend"},
      {"back\\slash", "back\\\\slash"},
      {std::string("\x01\x7F", 2), "\\x01\\x7F"},
      {"caf\x82", "caf\xC3\xA9"},  // CP437 0x82 is e acute
  };
  for (const Case& c : cases) EXPECT_EQ(DumpText(c.in), c.out) << c.in;
}

TEST(RecordDump, DatesTimesAndStamps) {
  EXPECT_EQ(DumpDate(143175), "01/01/1992");
  EXPECT_EQ(DumpDate(NoDate), "");
  // A day number past kLastDay comes out as the raw number.
  EXPECT_EQ(DumpDate(900000), "900000");
  EXPECT_EQ(DumpTime(77400), "21:30:00");
  EXPECT_EQ(DumpTime(NoTime), "");
  // 86400 is one past the last second of a day, 86399, so it is the first value shown raw.
  EXPECT_EQ(DumpTime(86400), "86400");
  std::string stamp = "CMP" + DateSortKey(143175) + TimeSortKey(77401);
  EXPECT_EQ(DumpStamp(stamp), "CMP 01/01/1992 21:30:01");
  EXPECT_EQ(DumpStamp("CMP\x01"), "CMP\\x01");
  // 143175 is 0x00022F47; its last two bytes happen to be the printable characters / and G, so
  // only the first two are escaped.
  EXPECT_EQ(DumpKeyText("CMP" + DateSortKey(143175)), "CMP\\x00\\x02/G");
}

TEST(RecordDump, RowsFollowTheLayout) {
  ApptRecord a = ApptRecord::Blank("CMP" + DateSortKey(143175) + TimeSortKey(0));
  a.SetDate(143175);
  a.SetStartTime(34200);
  a.SetEndTime(NoTime);
  a.SetProject("ACME");
  a.SetWith("Jo");
  a.SetTopic("Plan\tit");
  a.SetLocation("Room 1");
  // The unset end time leaves an empty column, seen as two tabs in a row, so later columns keep
  // their places.
  EXPECT_EQ(JoinFields(DumpFields(TableId::Appts, a.bytes())),
            "CMP 01/01/1992 00:00:00\t01/01/1992\tCMP\t09:30:00\t\tACME\tJo\tPlan\\tit\tRoom 1");
  EXPECT_EQ(DumpFieldNames(TableId::Appts).size(), DumpFields(TableId::Appts, a.bytes()).size());

  ExpenseRecord e = ExpenseRecord::Blank("x");
  ASSERT_TRUE(e.SetAmount(8.5));
  e.SetBillable(true);
  e.SetCategory(3);
  // The stamp "x" isn't 11 bytes long and is shown as plain text. The untouched date is day 0,
  // 01/01/1600, and the two empty columns are the note and the project.
  EXPECT_EQ(JoinFields(DumpFields(TableId::Expense, e.bytes())), "x\t01/01/1600\tCMP\t8.50\t\t\tyes\t3");
}

TEST(RecordDump, EveryTableHasAsManyNamesAsFields) {
  for (TableId id : kAllTables) {
    std::vector<uint8_t> zero(TableDefOf(id).record_length, 0);
    EXPECT_EQ(DumpFieldNames(id).size(), DumpFields(id, zero).size()) << TableName(id);
  }
}

// The one-buffer line is the record number and the fields joined by tabs,
// for any bytes in any table (random records, odd stamps, dates and times
// out of range included).
TEST(RecordDump, OneBufferLineEqualsTheJoinedFields) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (TableId id : kAllTables) {
    const uint32_t rl = TableDefOf(id).record_length;
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> rec(rl);
      for (uint8_t& b : rec) b = next();
      if (round % 2 == 0) {
        // A usual stamp, so that the formatted path is taken too.
        const std::string stamp = "CMP" + DateSortKey(143175 + round) + TimeSortKey(round * 97);
        // Offset 4 is the length byte and the 11 characters fill offsets 5 to 15, which fits in
        // any table since a record has at least 21 bytes.
        rec[4] = static_cast<uint8_t>(stamp.size());
        std::copy(stamp.begin(), stamp.end(), rec.begin() + 5);
      }
      std::vector<std::string> fields = DumpFields(id, rec);
      fields.insert(fields.begin(), std::to_string(round * 4099u));
      // The text already in the buffer shows that AppendDumpLine appends and doesn't overwrite.
      std::string line = "old ";
      AppendDumpLine(id, round * 4099u, rec, line);
      EXPECT_EQ(line, "old " + JoinFields(fields)) << TableName(id) << " " << round;
    }
  }
}

}  // namespace
}  // namespace calvora
