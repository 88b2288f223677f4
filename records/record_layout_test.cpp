// Every field of every layout: setting it on a blank record changes exactly
// its bytes, at its offset, and reads back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/name_record.h"
#include "records/project_record.h"
#include "records/todo_record.h"

namespace calvora {
namespace {

// Reads two digits at a time and skips single blanks, so "02 41 42" gives 3 bytes. A lone digit at
// the end is dropped.
std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// One field and what it must store. `set` is run by the test rather than while the list is built,
// so that a failing getter check inside it is reported under the case's name.
struct FieldCase {
  const char* name;
  // Sets one field on a blank record, checks the getter, returns the bytes.
  std::function<std::vector<uint8_t>()> set;
  size_t length;  // of the record
  size_t offset;
  std::string bytes;  // expected, hex
};

// Wraps a setter in a function that runs it on a fresh record of type R. R is named by the caller
// since it cannot be deduced from a generic lambda, and f is captured by copy because the returned
// function outlives the call.
template <class R>
std::function<std::vector<uint8_t>()> Set(std::function<void(R&)> f) {
  return [f] {
    R r;
    f(r);
    // bytes() is a view of r, which ends with this call, so the bytes are copied out.
    return std::vector<uint8_t>(r.bytes().begin(), r.bytes().end());
  };
}

// Puts a blank before each byte, so "28" + Repeat("4C", 40) reads as 41 separate bytes.
std::string Repeat(const std::string& hex_byte, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " " + hex_byte;
  return s;
}

// Record lengths and offsets are written as plain numbers instead of the layouts' constants; a
// constant changed by mistake then fails here instead of moving the expectation with it.
std::vector<FieldCase> Cases() {
  return {
      {"APPTS Stamp", Set<ApptRecord>([](auto& r) {
         r.SetStamp("AB");
         EXPECT_EQ(r.Stamp(), "AB");
       }),
       236, 4, "02 41 42"},
      {"APPTS Date", Set<ApptRecord>([](auto& r) {
         // 143175 is 0x00022F47, low byte first in the record.
         r.SetDate(143175);
         EXPECT_EQ(r.Date(), 143175);
       }),
       236, 21, "47 2F 02 00"},
      {"APPTS Tag", Set<ApptRecord>([](auto& r) {
         r.SetTag("CMP");
         EXPECT_EQ(r.Tag(), "CMP");
       }),
       236, 25, "03 43 4D 50"},
      {"APPTS StartTime", Set<ApptRecord>([](auto& r) {
         r.SetStartTime(34200);
         EXPECT_EQ(r.StartTime(), 34200);
       }),
       236, 34, "98 85 00 00"},
      {"APPTS EndTime", Set<ApptRecord>([](auto& r) {
         // NoTime is stored as -1, four FF bytes, and so differs from midnight, which is 0.
         r.SetEndTime(NoTime);
         EXPECT_EQ(r.EndTime(), NoTime);
       }),
       236, 38, "FF FF FF FF"},
      {"APPTS Project", Set<ApptRecord>([](auto& r) {
         r.SetProject("P");
         EXPECT_EQ(r.Project(), "P");
       }),
       236, 42, "01 50"},
      {"APPTS With", Set<ApptRecord>([](auto& r) {
         r.SetWith("W");
         EXPECT_EQ(r.With(), "W");
       }),
       236, 73, "01 57"},
      {"APPTS Topic", Set<ApptRecord>([](auto& r) {
         r.SetTopic("T");
         EXPECT_EQ(r.Topic(), "T");
       }),
       236, 114, "01 54"},
      {"APPTS Location cut to 40", Set<ApptRecord>([](auto& r) {
         // 41 characters lose the last one; length byte 0x28 and 40 characters fill bytes 195 to
         // 235, the end of the record.
         r.SetLocation(std::string(41, 'L'));
         EXPECT_EQ(r.Location(), std::string(40, 'L'));
       }),
       236, 195, "28" + Repeat("4C", 40)},
      {"DAILYLOG Date", Set<DailyLogRecord>([](auto& r) {
         r.SetDate(0);
         r.SetDate(876581);
         EXPECT_EQ(r.Date(), 876581);
       }),
       155, 21, "25 60 0D 00"},
      {"DAILYLOG StartTime", Set<DailyLogRecord>([](auto& r) {
         r.SetStartTime(86399);
         EXPECT_EQ(r.StartTime(), 86399);
       }),
       155, 34, "7F 51 01 00"},
      {"DAILYLOG EndTime", Set<DailyLogRecord>([](auto& r) {
         r.SetEndTime(1);
         EXPECT_EQ(r.EndTime(), 1);
       }),
       155, 38, "01 00 00 00"},
      {"DAILYLOG Project", Set<DailyLogRecord>([](auto& r) {
         r.SetProject("AB");
         EXPECT_EQ(r.Project(), "AB");
       }),
       155, 42, "02 41 42"},
      {"DAILYLOG Task", Set<DailyLogRecord>([](auto& r) {
         r.SetTask("k");
         EXPECT_EQ(r.Task(), "k");
       }),
       155, 73, "01 6B"},
      {"DAILYLOG Billable", Set<DailyLogRecord>([](auto& r) {
         r.SetBillable(true);
         EXPECT_TRUE(r.Billable());
       }),
       155, 154, "01"},
      {"EXPENSE Amount 8.5", Set<ExpenseRecord>([](auto& r) {
         // 8.5 is 1.0625 * 2^3: the first byte is the exponent plus 129, 132 or 0x84; the last
         // holds the fraction, 0.0625 * 128 = 8, with its top bit clear for a positive value.
         EXPECT_TRUE(r.SetAmount(8.5));
         EXPECT_EQ(r.Amount(), 8.5);
       }),
       114, 34, "84 00 00 00 00 08"},
      {"EXPENSE Note", Set<ExpenseRecord>([](auto& r) {
         r.SetNote("n");
         EXPECT_EQ(r.Note(), "n");
       }),
       114, 40, "01 6E"},
      {"EXPENSE Project", Set<ExpenseRecord>([](auto& r) {
         r.SetProject("p");
         EXPECT_EQ(r.Project(), "p");
       }),
       114, 81, "01 70"},
      {"EXPENSE Billable", Set<ExpenseRecord>([](auto& r) {
         r.SetBillable(true);
         EXPECT_TRUE(r.Billable());
       }),
       114, 112, "01"},
      {"EXPENSE Category", Set<ExpenseRecord>([](auto& r) {
         r.SetCategory(8);
         EXPECT_EQ(r.Category(), 8);
       }),
       114, 113, "08"},
      {"TODO DueDate", Set<TodoRecord>([](auto& r) {
         r.SetDueDate(NoDate);
         EXPECT_EQ(r.DueDate(), NoDate);
       }),
       326, 34, "FF FF FF FF"},
      {"TODO Done", Set<TodoRecord>([](auto& r) {
         r.SetDone(true);
         EXPECT_TRUE(r.Done());
       }),
       326, 38, "01"},
      {"TODO Item 255", Set<TodoRecord>([](auto& r) {
         // A length byte counts to 255 at most. The field takes 256 bytes from offset 39, so
         // Project starts at 295.
         r.SetItem(std::string(300, 'i'));
         EXPECT_EQ(r.Item().size(), 255u);
       }),
       326, 39, "FF" + Repeat("69", 255)},
      {"TODO Project", Set<TodoRecord>([](auto& r) {
         r.SetProject("q");
         EXPECT_EQ(r.Project(), "q");
       }),
       326, 295, "01 71"},
      {"PROJECTS Code", Set<ProjectRecord>([](auto& r) {
         r.SetCode("C");
         EXPECT_EQ(r.Code(), "C");
       }),
       132, 4, "01 43"},
      {"PROJECTS Name", Set<ProjectRecord>([](auto& r) {
         r.SetName("N");
         EXPECT_EQ(r.Name(), "N");
       }),
       132, 35, "01 4E"},
      {"PROJECTS Remark", Set<ProjectRecord>([](auto& r) {
         r.SetRemark("R");
         EXPECT_EQ(r.Remark(), "R");
       }),
       132, 76, "01 52"},
      {"PROJECTS Manager", Set<ProjectRecord>([](auto& r) {
         r.SetManager("M");
         EXPECT_EQ(r.Manager(), "M");
       }),
       132, 117, "01 4D"},
      {"PROJECTS DueDate", Set<ProjectRecord>([](auto& r) {
         r.SetDueDate(143175);
         EXPECT_EQ(r.DueDate(), 143175);
       }),
       132, 128, "47 2F 02 00"},
      {"NAMES Stamp", Set<NameRecord>([](auto& r) {
         r.SetStamp("S");
         EXPECT_EQ(r.Stamp(), "S");
       }),
       273, 4, "01 53"},
      {"NAMES Tag", Set<NameRecord>([](auto& r) {
         r.SetTag("CMP");
         EXPECT_EQ(r.Tag(), "CMP");
       }),
       273, 21, "03 43 4D 50"},
      {"NAMES Name", Set<NameRecord>([](auto& r) {
         r.SetName("N");
         EXPECT_EQ(r.Name(), "N");
       }),
       273, 30, "01 4E"},
      {"NAMES SortName", Set<NameRecord>([](auto& r) {
         r.SetSortName("s");
         EXPECT_EQ(r.SortName(), "s");
       }),
       273, 81, "01 73"},
      {"NAMES Text1", Set<NameRecord>([](auto& r) {
         // Free texts count from 1, so text 1 uses entry 0 of kTextOffset, 98.
         r.SetFreeText(1, "1");
         EXPECT_EQ(r.Text1(), "1");
       }),
       273, 98, "01 31"},
      {"NAMES Text2", Set<NameRecord>([](auto& r) {
         r.SetFreeText(2, "2");
         EXPECT_EQ(r.Text2(), "2");
       }),
       273, 149, "01 32"},
      {"NAMES Text3", Set<NameRecord>([](auto& r) {
         r.SetFreeText(3, "3");
         EXPECT_EQ(r.Text3(), "3");
       }),
       273, 200, "01 33"},
      {"NAMES Text4 cut to 4", Set<NameRecord>([](auto& r) {
         // With its length byte the cut text fills bytes 231 to 235, right up to Text5 at 236.
         r.SetFreeText(4, "44444");
         EXPECT_EQ(r.Text4(), "4444");
       }),
       273, 231, "04 34 34 34 34"},
      {"NAMES Text5", Set<NameRecord>([](auto& r) {
         r.SetFreeText(5, "5");
         EXPECT_EQ(r.Text5(), "5");
       }),
       273, 236, "01 35"},
      {"NAMES Text6", Set<NameRecord>([](auto& r) {
         r.SetFreeText(6, "6");
         EXPECT_EQ(r.Text6(), "6");
       }),
       273, 247, "01 36"},
      {"NAMES Text7 cut to 12", Set<NameRecord>([](auto& r) {
         r.SetFreeText(7, "7777777777777");
         EXPECT_EQ(r.Text7(), "777777777777");
       }),
       273, 260, "0C 37 37 37 37 37 37 37 37 37 37 37 37"},
  };
}

TEST(RecordLayout, EachFieldWritesExactlyItsBytes) {
  for (const FieldCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> got = c.set();
    ASSERT_EQ(got.size(), c.length);
    // The expected record is zero outside the field, so comparing whole records also catches a
    // setter that writes beyond its field.
    std::vector<uint8_t> want(c.length, 0);
    std::vector<uint8_t> field = Hex(c.bytes);
    // Copies without a bound: offset plus the number of listed bytes must stay within c.length.
    std::copy(field.begin(), field.end(), want.begin() + c.offset);
    EXPECT_EQ(got, want);
  }
}

TEST(RecordLayout, BlankRecordsCarryStampTagAndZeroLink) {
  ApptRecord a = ApptRecord::Blank("CMPabcdefgh");
  EXPECT_EQ(a.StoreLink(), 0u);
  EXPECT_EQ(a.Stamp(), "CMPabcdefgh");
  EXPECT_EQ(a.Tag(), "CMP");
  // A blank Date is 0, which is not NoDate (-1); a caller sets the date itself.
  EXPECT_EQ(a.Date(), 0);
  NameRecord n = NameRecord::Blank("x");
  EXPECT_EQ(n.Tag(), "CMP");
  EXPECT_EQ(TodoRecord::Blank("x").Done(), false);
  EXPECT_EQ(ExpenseRecord::Blank("x").Amount(), 0.0);
}

TEST(RecordLayout, DamagedLengthByteReadsAsMaximumAndOldBytesStay) {
  NameRecord r;
  r.SetFreeText(4, "abcd");
  // Bytes 231 to 235 go from 04 a b c d to 01 z b c d: the length and one character are written.
  r.SetFreeText(4, "z");  // bytes beyond the length keep the older characters
  EXPECT_EQ(r.mutable_bytes()[232], 'z');
  EXPECT_EQ(r.mutable_bytes()[233], 'b');
  r.mutable_bytes()[231] = 200;  // a length above the field's maximum
  // Length 200 is read as 4, which brings back the older b, c and d behind z.
  EXPECT_EQ(r.Text4(), "zbcd");
  EXPECT_EQ(r.Text5(), "");  // the next field is not read into
}

TEST(RecordLayout, AssignRefusesShortBytesAndAmountOutOfRange) {
  ApptRecord r;
  // One byte short of the 236 of an appointment, and filled with 1 so that even a partial copy
  // would differ from a blank record.
  std::vector<uint8_t> short_bytes(235, 1);
  EXPECT_FALSE(r.Assign(short_bytes));
  EXPECT_EQ(r, ApptRecord());
  ExpenseRecord e;
  EXPECT_TRUE(e.SetAmount(-12.25));
  // 1e300 is far beyond the 6-byte real, whose range ends near 1.7e38; the refusal must leave the
  // -12.25 in place.
  EXPECT_FALSE(e.SetAmount(1e300));
  EXPECT_EQ(e.Amount(), -12.25);
}

TEST(ExpenseCategoryTest, Names) {
  EXPECT_STREQ(ExpenseCategoryName(1), "Miscellaneous");
  EXPECT_STREQ(ExpenseCategoryName(8), "Other");
  // 9 is the first value past kLastCategory and must give the name of category 0 rather than read
  // past the table.
  EXPECT_STREQ(ExpenseCategoryName(9), "Unknown");
}

}  // namespace
}  // namespace calvora
