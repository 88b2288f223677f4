// A change made in the planner reaches a file of another program's making
// without taking from it what the planner's record cannot hold.
#include <gtest/gtest.h>

#include "interchange/sync_test_fixture.h"
#include "records/name_record.h"
#include "records/todo_record.h"

namespace calvora::interchange {
namespace {

// Plays both sides of a sync: the tests write a file as another program would, change the one
// record it became through the tables, and then read the file's text again.
class SyncMergeTest : public SyncFixture {
 protected:
  template <class R>
  R Only(TableId id) {
    std::vector<R> all;
    EXPECT_TRUE(ReadWholeTable(id, all).ok());
    EXPECT_EQ(all.size(), 1u);
    // A blank record stands in for a missing one, so the test reports the wrong count and goes on
    // without reading past the end.
    return all.empty() ? R() : all[0];
  }
  template <class R, class Change>
  void ChangeOnly(TableId id, Change change) {
    // The old bytes are kept beside the new ones because RewriteWithKeys takes both.
    R old = Only<R>(id), now = old;
    change(now);
    TableFrame f(id);
    EXPECT_TRUE(RewriteWithKeys(f.handle(), id, old.bytes(), now.bytes()).ok());
  }
  // Prints the whole file with each missing part, so one failure shows what the merge wrote.
  static void Has(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& p : parts) EXPECT_NE(text.find(p), std::string::npos) << p << " in\n" << text;
  }
};

// Changes the topic and then the times of one event. Each merge may touch only the matching lines
// and must leave the attendee, the categories and the alarm in place.
TEST_F(SyncMergeTest, AnEventKeepsWhatTheAppointmentCannotHold) {
  const std::string day = Ymd(TodayNumber());
  // With its name the line is 72 characters long, below the 75 octets at which iCalendar lines are
  // folded, so the text can be searched for in one piece.
  const std::string description(60, 'd');
  PutFile("phone.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:p@phone\r\n"
          "DTSTAMP:20270101T000000Z\r\nDTSTART:" +
              day + "T090000\r\nDTEND:" + day +
              "T100000\r\nSUMMARY:Dentist\r\nDESCRIPTION:" + description +
              "\r\nCATEGORIES:HEALTH,PERSONAL\r\nATTENDEE;CN=Dr Who:mailto:dr@example.org\r\nSEQUENCE:4\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Soon\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n");
  Sync();
  ChangeOnly<ApptRecord>(TableId::Appts, [](ApptRecord& a) { a.SetTopic("Dentist, moved"); });
  SyncReport r = Sync();
  EXPECT_EQ(r.file_changed, 1u);
  std::string text = Slurp("phone.ics");
  // The comma in the new topic is escaped in the file, and SEQUENCE goes from 4 to 5. The
  // categories are looked for separately, so the test does not depend on how they are joined.
  Has(text, {"SUMMARY:Dentist\\, moved", "DESCRIPTION:" + description.substr(0, 60), "CATEGORIES:HEALTH", "PERSONAL",
             "ATTENDEE;CN=Dr Who:mailto:dr@example.org", "BEGIN:VALARM", "TRIGGER:-PT15M", "SEQUENCE:5",
             "LAST-MODIFIED:", "DTSTART:" + day + "T090000"});
  // The old summary must be replaced, not left beside the new one.
  EXPECT_EQ(text.find("SUMMARY:Dentist\r\n"), std::string::npos);

  // A new time replaces the times only.
  ChangeOnly<ApptRecord>(TableId::Appts, [](ApptRecord& a) { a.SetStartTime(11 * 3600); a.SetEndTime(12 * 3600); });
  Sync();
  text = Slurp("phone.ics");
  Has(text, {"DTSTART:" + day + "T110000", "DTEND:" + day + "T120000", "BEGIN:VALARM", "SEQUENCE:6"});
  // The file that the sync has just written must not count as a change the next time.
  EXPECT_EQ(Sync().file_changed, 0u);
}

TEST_F(SyncMergeTest, AThingToDoKeepsItsOtherProperties) {
  PutFile("t.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VTODO\r\nUID:t@phone\r\nSUMMARY:Read\r\n"
          "PRIORITY:1\r\nSTATUS:NEEDS-ACTION\r\nX-PHONE-COLOUR:red\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  Sync(SyncKind::Id::Tasks);
  TodoRecord old = Only<TodoRecord>(TableId::Todo), now = old;
  now.SetDone(true);
  {
    TableFrame todo(TableId::Todo), done(TableId::Done);
    uint32_t n = 0;
    ASSERT_TRUE(MoveWithKeys(todo.handle(), TableId::Todo, done.handle(), TableId::Done, old.bytes(), now.bytes(), n)
                    .ok());
  }
  Sync(SyncKind::Id::Tasks);
  std::string text = Slurp("t.ics");
  Has(text, {"STATUS:COMPLETED", "PRIORITY:1", "X-PHONE-COLOUR:red", "SUMMARY:Read"});
  // The new status has to take the old one's place, as a VTODO may hold one STATUS.
  EXPECT_EQ(text.find("NEEDS-ACTION"), std::string::npos);
}

// The card has more numbers and addresses than the record can hold. A change must reach the line
// its field was read from, and the fax number and work address must stay.
TEST_F(SyncMergeTest, ACardKeepsItsOtherLines) {
  PutFile("ann.vcf",
          "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann@phone\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
          "EMAIL;TYPE=home:ann@example.org\r\nNOTE:Met at the\r\n  fair\r\nBDAY:1990-02-03\r\n"
          "ADR;TYPE=home:;;1 Long Road;Springfield;IL;62701;USA\r\nADR;TYPE=work:;;2 Short St;Shelbyville;IL;;\r\n"
          "TEL;TYPE=cell:555-0199\r\nTEL;TYPE=work:555-0100\r\nTEL;TYPE=fax:555-0111\r\nEND:VCARD\r\n");
  Sync(SyncKind::Id::Contacts);
  NameRecord read = Only<NameRecord>(TableId::Names);
  // The cell number comes first in the card, yet the work number fills Text6. The change to field
  // 7 below must therefore end up in the cell line.
  ASSERT_EQ(read.Text6(), "555-0100") << "the work number first";
  ASSERT_EQ(read.Text7(), "555-0199");
  ChangeOnly<NameRecord>(TableId::Names, [](NameRecord& n) {
    n.SetFreeText(7, "555-0200");
    n.SetFreeText(3, "Capital City");
  });
  SyncReport r = Sync(SyncKind::Id::Contacts);
  EXPECT_EQ(r.file_changed, 1u);
  std::string text = Slurp("ann.vcf");
  // The note is compared with its fold included, so an untouched line has to come back byte for
  // byte and not merely with the same meaning.
  Has(text, {"EMAIL;TYPE=home:ann@example.org\r\n", "NOTE:Met at the\r\n  fair\r\n", "BDAY:1990-02-03\r\n",
             "TEL;TYPE=cell:555-0200\r\n", "TEL;TYPE=work:555-0100\r\n", "TEL;TYPE=fax:555-0111\r\n",
             "ADR;TYPE=work:;;2 Short St;Shelbyville;IL;;\r\n", "Capital City", "FN:Ann Lee\r\n"});
  // The old city and number must be gone, which shows that their lines were changed and not added
  // a second time.
  EXPECT_EQ(text.find("Springfield"), std::string::npos);
  EXPECT_EQ(text.find("555-0199"), std::string::npos);
  EXPECT_EQ(Sync(SyncKind::Id::Contacts).file_changed + Sync(SyncKind::Id::Contacts).table_changed, 0u)
      << "the merged card reads back as the record";
}

}  // namespace
}  // namespace calvora::interchange
