/*
 * Runs iCalendar text through the reader and ImportCalendar against table files, then reads the
 * tables back to see what was added, kept, updated or moved. The cases share one foreign calendar.
 * The later ones also export its records and import that text again, which brings in UIDs made
 * from Stamps.
 */
#include "interchange/calendar_import.h"

#include <gtest/gtest.h>

#include "interchange/ical_writer.h"
#include "interchange/record_uid.h"
#include "interchange/table_records.h"
#include "records/table_fixture.h"

namespace calvora::interchange {
namespace {

class CalendarImportTest : public TableFixture {
 protected:
  // The window spans the whole of 2026, so the dates in kForeign, including the weekly repeats,
  // lie inside it.
  CalendarContent ReadText(const std::string& text) {
    CalendarWindow w;
    w.from = DayNumberOf(1, 1, 2026);
    w.to = DayNumberOf(31, 12, 2026);
    CalendarContent c;
    std::vector<InputFault> faults;
    EXPECT_TRUE(ReadICalendar(text, w, c, faults));
    return c;
  }
  ImportReport Import(const std::string& text, ImportOptions options = {}) {
    ImportReport r;
    CalendarContent content = ReadText(text);
    EXPECT_TRUE(ImportCalendar(content, options, r).ok());
    return r;
  }
  template <class R>
  std::vector<R> All(TableId id) {
    std::vector<R> out;
    EXPECT_TRUE(ReadWholeTable(id, out).ok());
    return out;
  }
};

// Gives five records: one dentist visit, three weekly standups (2, 9 and 16 March) and one
// completed thing to do. That makes four for APPTS and one for DONE.
const char kForeign[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
    "BEGIN:VEVENT\r\nUID:a@elsewhere\r\nDTSTART:20260310T093000\r\nDTEND:20260310T100000\r\n"
    "SUMMARY:Dentist\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:b@elsewhere\r\nDTSTART:20260302T080000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n"
    "BEGIN:VTODO\r\nUID:c@elsewhere\r\nSUMMARY:Read\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

TEST_F(CalendarImportTest, ASecondImportAddsNothing) {
  ImportReport first = Import(kForeign);
  EXPECT_EQ(first.added, 5u);
  EXPECT_EQ(All<ApptRecord>(TableId::Appts).size(), 4u);
  ASSERT_EQ(All<TodoRecord>(TableId::Done).size(), 1u);
  EXPECT_FALSE(TableFilesExist(TableId::Todo));  // no table made that gets nothing
  ImportReport second = Import(kForeign);
  EXPECT_EQ(second.added, 0u);
  EXPECT_EQ(second.same, 5u);
  EXPECT_EQ(All<ApptRecord>(TableId::Appts).size(), 4u);
}

TEST_F(CalendarImportTest, ADryRunWritesNothing) {
  ImportReport r = Import(kForeign, {.update = false, .dry_run = true});
  EXPECT_EQ(r.added, 5u);
  EXPECT_FALSE(TableFilesExist(TableId::Appts));
  EXPECT_FALSE(TableFilesExist(TableId::Done));
}

TEST_F(CalendarImportTest, OwnUidsFindTheirRecordAndUpdateOnlyWhenAsked) {
  Import(kForeign);
  std::vector<ApptRecord> appts = All<ApptRecord>(TableId::Appts);
  std::vector<TodoRecord> done = All<TodoRecord>(TableId::Done);
  std::string exported = WriteICalendar(appts, done, {});
  // The exported UIDs lead back to the stored Stamps, so four appointments and one thing done are
  // recognised as unchanged.
  EXPECT_EQ(Import(exported).same, 5u);

  // The dentist moves to 9:00, and the thing done is opened again.
  std::string uid = UidOfStamp(TableId::Appts, appts[0].Stamp());
  std::string changed = exported;
  size_t at = changed.find(uid);
  ASSERT_NE(at, std::string::npos);
  size_t start = changed.find("DTSTART:", at);
  // "DTSTART:" has 8 characters and the date with its T has 9, so start + 17 is the hour, and 0930
  // becomes 0900. The search began at the UID, so this counts on DTSTART following it in the
  // event.
  changed.replace(start + 17, 4, "0900");  // DTSTART:yyyymmddT -> hh mm
  size_t status = changed.find("STATUS:COMPLETED");
  changed.replace(status, 16, "STATUS:NEEDS-ACTION");

  ImportReport kept = Import(changed);
  // Without update the two edited items are found by Stamp but left as stored; they are neither
  // added nor overwritten.
  EXPECT_EQ(kept.kept, 2u);
  EXPECT_EQ(kept.added, 0u);
  EXPECT_EQ(All<ApptRecord>(TableId::Appts)[0], appts[0]);

  ImportReport updated = Import(changed, {.update = true, .dry_run = false});
  EXPECT_EQ(updated.updated, 2u);
  std::vector<ApptRecord> now = All<ApptRecord>(TableId::Appts);
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(now[0].Stamp(), appts[0].Stamp());
  EXPECT_EQ(now[0].StartTime(), SecondsOf(9, 0, 0));
  EXPECT_TRUE(All<TodoRecord>(TableId::Done).empty());
  std::vector<TodoRecord> todo = All<TodoRecord>(TableId::Todo);
  ASSERT_EQ(todo.size(), 1u);
  EXPECT_EQ(todo[0].Stamp(), done[0].Stamp());
  EXPECT_FALSE(todo[0].Done());
}

TEST_F(CalendarImportTest, AnExportComesBackWithItsStampsIntoAnEmptySet) {
  Import(kForeign);
  std::vector<ApptRecord> appts = All<ApptRecord>(TableId::Appts);
  std::string exported = WriteICalendar(appts, {}, {});
  // Removes the tables the first import made, so the Stamps compared below can only come from the
  // exported UIDs.
  for (TableId id : {TableId::Appts, TableId::Done}) {
    for (const char* ext : {".DAT", ".IX"}) std::filesystem::remove(std::string(TableName(id)) + ext);
  }
  ASSERT_FALSE(TableFilesExist(TableId::Appts));
  EXPECT_EQ(Import(exported).added, 4u);
  EXPECT_EQ(All<ApptRecord>(TableId::Appts), appts);
}

}  // namespace
}  // namespace calvora::interchange
