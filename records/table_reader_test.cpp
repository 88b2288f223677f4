/*
 * These tests store records out of order and check which ones the readers return, in what order
 * and with what status. The fixture's Appt gives each appointment a new stamp and a Topic, and
 * Topics turns a result into a list of those names for comparison. They also cover empty results,
 * early stops and refused keys.
 */
#include "records/table_reader.h"

#include <gtest/gtest.h>

#include "records/appt_record.h"
#include "records/data_set.h"
#include "records/expense_record.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"
#include "records/table_frame.h"

namespace calvora {
namespace {

constexpr DayNumber kDay = 143175;

class TableReaderTest : public TableFixture {
 protected:
  // Stores an appointment; its Topic names it.
  void Appt(TableHandle h, const char* topic, DayNumber day, DaySeconds start, const char* tag = "CMP") {
    // The stamp takes its time part from a counter and not from the appointment's own day or
    // start, so key 1 order is the order of insertion whatever the dates are.
    ApptRecord r = ApptRecord::Blank("CMP" + DateSortKey(kDay) + TimeSortKey(++stamps_));
    r.SetTag(tag);
    r.SetDate(day);
    r.SetStartTime(start);
    r.SetTopic(topic);
    uint32_t no = 0;
    ASSERT_TRUE(InsertWithKeys(h, TableId::Appts, r.bytes(), no).ok());
  }
  static std::vector<std::string> Topics(const std::vector<ApptRecord>& rs) {
    std::vector<std::string> t;
    for (const ApptRecord& r : rs) t.push_back(r.Topic());
    return t;
  }
  int stamps_ = 0;
};

TEST_F(TableReaderTest, DayComesInStartTimeOrderThenRecordNumber) {
  TableFrame f(TableId::Appts);
  ASSERT_TRUE(f.ok());
  // Starts are seconds of the day: 36000 is 10:00 and 32400 is 9:00. The two records at 9:00 share
  // their key 2 text, so only their record numbers put nine-a before nine-b.
  Appt(f.handle(), "ten", kDay, 36000);
  Appt(f.handle(), "nine-a", kDay, 32400);
  Appt(f.handle(), "day before", kDay - 1, 86000);
  Appt(f.handle(), "nine-b", kDay, 32400);
  Appt(f.handle(), "day after", kDay + 1, 0);
  // Same day and an early start, but its key 2 begins with another Tag, so it must stay out of the
  // result.
  Appt(f.handle(), "other tag", kDay, 0, "XYZ");
  Appt(f.handle(), "midnight", kDay, 0);
  std::vector<ApptRecord> got;
  ASSERT_TRUE(ReadDay(f.handle(), TableId::Appts, kDay, got).ok());
  EXPECT_EQ(Topics(got), (std::vector<std::string>{"midnight", "nine-a", "nine-b", "ten"}));
  EXPECT_TRUE(StoreOK);

  got.clear();
  // A day without records is a success with nothing in it, not an error.
  ASSERT_TRUE(ReadDay(f.handle(), TableId::Appts, kDay + 7, got).ok());
  EXPECT_TRUE(got.empty());
  got.clear();
  ASSERT_TRUE(ReadDay(f.handle(), TableId::Appts, kDay + 1, got).ok());
  EXPECT_EQ(Topics(got), std::vector<std::string>{"day after"});
}

TEST_F(TableReaderTest, ExpensesOfADayComeInRecordOrder) {
  TableFrame f(TableId::Expense);
  ASSERT_TRUE(f.ok());
  for (int i = 0; i < 4; ++i) {
    ExpenseRecord r = ExpenseRecord::Blank("CMPe" + std::to_string(i));
    // The third record goes to the next day, so record number 3 is missing from the expected 1, 2,
    // 4.
    r.SetDate(i == 2 ? kDay + 1 : kDay);
    r.SetNote("n" + std::to_string(i));
    uint32_t no = 0;
    ASSERT_TRUE(InsertWithKeys(f.handle(), TableId::Expense, r.bytes(), no).ok());
  }
  std::vector<uint32_t> numbers;
  ASSERT_TRUE(ReadDay(f.handle(), TableId::Expense, kDay, [&](uint32_t n, auto) {
                numbers.push_back(n);
                return true;
              }).ok());
  EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 4}));
  // The id alone decides the refusal: it is checked before the handle is used, so the EXPENSE
  // handle does no harm here.
  EXPECT_EQ(ReadDay(f.handle(), TableId::Names, kDay, [](uint32_t, auto) { return true; }).code(),
            kErrBadKeyNumber);
}

TEST_F(TableReaderTest, WholeTableInKeyOrderAndEarlyStop) {
  TableFrame f(TableId::Appts);
  ASSERT_TRUE(f.ok());
  Appt(f.handle(), "late", kDay + 2, 0);
  Appt(f.handle(), "early", kDay, 0);
  Appt(f.handle(), "middle", kDay + 1, 0);
  std::vector<ApptRecord> by_stamp, by_date;
  ASSERT_TRUE(ReadTable(f.handle(), 1, by_stamp).ok());
  ASSERT_TRUE(ReadTable(f.handle(), 2, by_date).ok());
  EXPECT_EQ(Topics(by_stamp), (std::vector<std::string>{"late", "early", "middle"}));
  EXPECT_EQ(Topics(by_date), (std::vector<std::string>{"early", "middle", "late"}));
  int seen = 0;
  // The visitor returns true at 1 and false at 2, so reading ends after two of the three records
  // and still reports success.
  ASSERT_TRUE(ReadTable(f.handle(), 2, [&](uint32_t, auto) { return ++seen < 2; }).ok());
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(ReadTable(f.handle(), 4, by_date).code(), kErrBadKeyNumber);

  TableFrame empty(TableId::Names);
  std::vector<ApptRecord> none;
  // The first step already finds the end of the entries; no record is visited, so the record class
  // does not matter.
  EXPECT_TRUE(ReadTable(empty.handle(), 2, none).ok());
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace calvora
