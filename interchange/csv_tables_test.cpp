/*
 * Tests the CSV code at two levels: the records and quoting of ReadCsv and CsvField, then the
 * typed tables of WriteCsv and ReadCsvTable. The round trips write a record, read it back and
 * compare, while the fault tests run through cases that give the line and some words the first
 * fault must have. The input line limit is a setting that outlasts a test, so the one that lowers
 * it sets it again at its end.
 */
#include "interchange/csv_tables.h"

#include <gtest/gtest.h>

#include "interchange/csv_reader.h"

namespace calvora::interchange {
namespace {

TEST(CsvReaderTest, QuotesLineBreaksAndLines) {
  std::vector<CsvRow> rows;
  std::vector<InputFault> faults;
  // The blank fourth line is dropped while ",," stays as three empty fields, and the last record
  // has no line end, so four records remain.
  ASSERT_TRUE(ReadCsv("a,b,c\r\n\"x, y\",\"say \"\"hi\"\"\",\"two\nlines\"\r\n\r\n,,\nlast", rows, faults));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"x, y", "say \"hi\"", "two\nlines"}));
  EXPECT_EQ(rows[2].line, 5u);  // after a record of two lines and a blank line
  EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(rows[3].line, 6u);
  for (const char* text : {"a", "a,b", "say \"hi\"", "a\nb", ""}) {
    std::vector<CsvRow> back;
    // The second field is needed for the empty text: alone it would be a blank line, which the
    // reader skips.
    ASSERT_TRUE(ReadCsv(CsvField(text) + ",end", back, faults));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields[0], text);
  }
}

TEST(CsvReaderTest, FaultsNameTheirLine) {
  struct Case {
    std::string text;
    size_t line;
    const char* words;
  };
  const Case cases[] = {
      {"a,b\nx,y\"z\n", 2, "quote inside"},
      {"a,b\n\"x\"y,z\n", 2, "after the closing quote"},
      {"a,b\nc,d\n\"open\n\n", 3, "never closed"},
  };
  for (const Case& c : cases) {
    std::vector<CsvRow> rows;
    std::vector<InputFault> faults;
    EXPECT_FALSE(ReadCsv(c.text, rows, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].line, c.line) << c.text;
    EXPECT_NE(faults[0].text.find(c.words), std::string::npos) << faults[0].text;
  }
}

TEST(CsvReaderTest, AFieldPastTheLimitIsRefusedWithItsLine) {
  SetInputLineLimit(16);
  // The first field is one byte over the limit. The second is 10 + 1 + 10 = 21 bytes with its line
  // break, though neither of its lines is longer than 16, so the field's own count has to catch
  // it.
  for (const std::string& text : {"a,b\n1," + std::string(17, 'x') + "\n", "a,b\n1,\"" + std::string(10, 'x') +
                                      "\n" + std::string(10, 'y') + "\"\n"}) {
    std::vector<CsvRow> rows;
    std::vector<InputFault> faults;
    EXPECT_FALSE(ReadCsv(text, rows, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].line, 2u);
    EXPECT_NE(faults[0].text.find("a field longer than 16 bytes"), std::string::npos) << faults[0].text;
  }
  SetInputLineLimit(0);
}

TEST(CsvTablesTest, WrittenTablesReadBackTheSame) {
  ExpenseRecord e = ExpenseRecord::Blank("CMP\x01\x02\x03\x04\x05\x06\x07\x08");
  e.SetDate(DayNumberOf(10, 3, 2026));
  ASSERT_TRUE(e.SetAmount(-1234.56));
  e.SetCategory(3);
  // \x82 is an accented e in code page 437, so the note goes to UTF-8 and back; its comma and
  // quotes also force the field into quotes.
  e.SetNote("Caf\x82, \"quoted\"");
  e.SetProject("ACME");
  e.SetBillable(true);
  CsvContent c;
  std::vector<InputFault> faults;
  ASSERT_TRUE(ReadCsvTable(WriteCsv(std::span(&e, 1)), c, faults));
  ASSERT_EQ(c.table, TableId::Expense);
  ASSERT_EQ(c.expenses.size(), 1u);
  EXPECT_EQ(c.expenses[0].identity, e.Stamp());
  ExpenseRecord back = c.expenses[0].record;
  // The reader leaves the record's stamp blank and gives it as the identity, so it is put in
  // before the whole records are compared.
  back.SetStamp(e.Stamp());
  EXPECT_EQ(back, e);

  DailyLogRecord l = DailyLogRecord::Blank("CMPlog");
  // The first day of the calendar, the lower edge of what Date takes.
  l.SetDate(DayNumberOf(1, 1, 1600));
  l.SetStartTime(SecondsOf(23, 0, 0));
  // The end lies before the start, as in a shift past midnight: 4530 against 82800 seconds. Both
  // must come back unchanged, since the reader does not compare them.
  l.SetEndTime(SecondsOf(1, 15, 30));
  l.SetTask("Night\nshift");  // a line break comes back as a blank
  CsvContent cl;
  ASSERT_TRUE(ReadCsvTable(WriteCsv(std::span(&l, 1)), cl, faults));
  ASSERT_EQ(cl.logs.size(), 1u);
  EXPECT_EQ(cl.logs[0].record.StartTime(), l.StartTime());
  EXPECT_EQ(cl.logs[0].record.EndTime(), l.EndTime());
  EXPECT_EQ(cl.logs[0].record.Task(), "Night shift");

  ProjectRecord p;
  p.SetCode("ACME");
  p.SetName("Acme, the works");
  // Written as an empty cell, and read as NoDate because DueDate is not required.
  p.SetDueDate(NoDate);
  CsvContent cp;
  ASSERT_TRUE(ReadCsvTable(WriteCsv(std::span(&p, 1)), cp, faults));
  ASSERT_EQ(cp.projects.size(), 1u);
  EXPECT_EQ(cp.projects[0].record, p);
  EXPECT_EQ(cp.projects[0].identity, "ACME");
}

TEST(CsvTablesTest, CellsThatDoNotFitAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    size_t line;
    const char* words;
  };
  const Case cases[] = {
      {"Date,Amount\n2026-03-10,12\n2026-02-30,1\n", 3, "not a date"},
      {"Date,Amount\n4000-01-01,1\n", 2, "not a date"},
      {"Date,Amount\n2026-03-10,1,5\n", 2, "more fields"},
      {"Date,Amount\n2026-03-10,1e5\n", 2, "not an amount"},
      {"Date,Amount\n2026-03-10,1.2.3\n", 2, "not an amount"},
      {"Date,Amount\n2026-03-10,123456789012345678901\n", 2, "not an amount"},
      {"Date,Amount,Category\n2026-03-10,1,Yachts\n", 2, "not an expense category"},
      {"Date,Amount,Billable\n2026-03-10,1,maybe\n", 2, "not yes or no"},
      {"Date,Task,StartTime\n2026-03-10,x,25:00\n", 2, "not a time"},
      {"Date,Task,Colour\n", 1, "Colour is not one of DAILYLOG"},
      {"Name,Phone\n", 1, "names no table"},
      {"Code,Code\n", 1, "named twice"},
      {"Code,Name\n,Nameless\n", 2, "needs a Code"},
  };
  for (const Case& c : cases) {
    CsvContent content;
    std::vector<InputFault> faults;
    EXPECT_FALSE(ReadCsvTable(c.text, content, faults)) << c.text;
    ASSERT_FALSE(faults.empty()) << c.text;
    // Only the first fault is compared, since a row may report more than one.
    EXPECT_EQ(faults[0].line, c.line) << c.text;
    EXPECT_NE(faults[0].text.find(c.words), std::string::npos) << faults[0].text;
  }
}

}  // namespace
}  // namespace calvora::interchange
