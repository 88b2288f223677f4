/*
 * Checks the reading ways over stored records, the helpers that take a tag or a failure text from
 * their input, and the packing and conversion of dialog fields. The table cases store records
 * through Put and read them back through Stamps, which reduces a record to one short text, so a
 * single vector comparison proves both which records came and in what order. The remaining cases
 * work on plain bytes and values and need no table.
 */
#include "shell/record_editor.h"

#include <gtest/gtest.h>

#include "datetime/text_field.h"
#include "records/appt_record.h"
#include "records/table_fixture.h"
#include "records/todo_record.h"
#include "shell/editor_fields.h"
#include "shell/working_date.h"

namespace calvora::shell {
namespace {

class ReadWayTest : public TableFixture {
 protected:
  template <class R>
  void Put(TableId id, const R& r) {
    TableFrame f(id);
    uint32_t n = 0;
    ASSERT_TRUE(InsertWithKeys(f.handle(), id, r.bytes(), n).ok());
  }
  // Takes the 16-byte text field at offset 4 of a record as its name. The callback returns true to
  // go on to the next record.
  std::vector<std::string> Stamps(TableId id, ReadWay way) {
    std::vector<std::string> out;
    EXPECT_TRUE(ReadRecords(id, way, [&](uint32_t, std::span<const uint8_t> r) {
      out.push_back(GetTextField(r.data() + 4, 16));
      return true;
    }));
    return out;
  }
};

TEST_F(ReadWayTest, WholeTableByKey1SkipsOtherTagsOnlyWhenAsked) {
  TodoRecord a = TodoRecord::Blank("CMPa"), b = TodoRecord::Blank("CMPb"), c = TodoRecord::Blank("CMPc");
  b.SetTag("OLD");
  // Stored as c, a, b, so the sorted result can only come from the key, not from the order of
  // insertion.
  for (const auto* r : {&c, &a, &b}) Put(TableId::Todo, *r);
  EXPECT_EQ(Stamps(TableId::Todo, ReadWay::Key1), (std::vector<std::string>{"CMPa", "CMPb", "CMPc"}));
  EXPECT_EQ(Stamps(TableId::Todo, ReadWay::Key1Tagged), (std::vector<std::string>{"CMPa", "CMPc"}));
}

TEST_F(ReadWayTest, ByDayReadsTheWorkingDateInStartTimeOrder) {
  DayNumber day = DayNumberOf(15, 1, 1992);
  SetWorkingDate(day);
  ApptRecord late = ApptRecord::Blank("CMP1"), early = ApptRecord::Blank("CMP2"),
             other = ApptRecord::Blank("CMP3");
  late.SetDate(day);
  late.SetStartTime(15 * 3600);
  early.SetDate(day);
  early.SetStartTime(9 * 3600);
  other.SetDate(day + 1);
  for (const auto* r : {&late, &other, &early}) Put(TableId::Appts, *r);
  EXPECT_EQ(Stamps(TableId::Appts, ReadWay::Day), (std::vector<std::string>{"CMP2", "CMP1"}));
  // The working date outlives the test, so it is put back to today for whatever runs next.
  SetWorkingDate(TodayNumber());
}

TEST(RecordEditorTest, TagOfShortRecordIsEmpty) {
  std::vector<uint8_t> r(30, 0);
  EXPECT_EQ(TagAt(r, 25), "");
  // A tag is a length byte followed by its characters: 3 at offset 21, then C, M and P.
  r[21] = 3;
  r[22] = 'C';
  r[23] = 'M';
  r[24] = 'P';
  EXPECT_EQ(TagAt(r, 21), "CMP");
}

TEST(RecordEditorTest, FailureTextNamesTheFailure) {
  std::string t = StoreFailureText("The change was not saved.", StoreStatus(kErrDuplicateKey));
  // rfind limited to position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(t.rfind("The change was not saved.\r", 0), 0u);
  EXPECT_NE(t.find("10230"), std::string::npos);
}

TEST(EditorFieldsTest, DialogRecordRoundTripsItsFieldsInOrder) {
  DialogRecord d;
  d.Text("abcdef", 4).U16(7).Text("", 3).I16(-1);
  // A text field takes its width plus a length byte: 4 + 1 and 3 + 1, with two bytes for either
  // number, 13 in total.
  EXPECT_EQ(d.size(), 5u + 2 + 4 + 2);
  const uint8_t* b = static_cast<const uint8_t*>(d.data());
  EXPECT_EQ(b[0], 4);  // cut to the field
  d.Rewind();
  EXPECT_EQ(d.NextText(4), "abcd");
  EXPECT_EQ(d.NextU16(), 7);
  EXPECT_EQ(d.NextText(3), "");
  EXPECT_EQ(d.NextI16(), -1);
  EXPECT_EQ(d.NextU16(), 0);  // past the end
}

TEST(EditorFieldsTest, FieldConversions) {
  EXPECT_EQ(DateField(DayNumberOf(29, 2, 1992)), "02/29/92");
  EXPECT_EQ(DateField(NoDate), "  /  /  ");
  EXPECT_EQ(DateOfField("02/30/92"), NoDate);
  EXPECT_EQ(TimeField(9 * 3600 + 30 * 60), "09:30 am");
  EXPECT_EQ(TimeOfField("25:00 am"), NoTime);
  // The field holds the position of the choice, Yes first, so the number is the reverse of the
  // bool.
  EXPECT_EQ(YesNoField(true), 0);
  EXPECT_EQ(YesNoField(false), 1);
  EXPECT_TRUE(YesNoOfField(0));
  EXPECT_FALSE(YesNoOfField(1));
}

}  // namespace
}  // namespace calvora::shell
