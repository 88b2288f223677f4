/*
 * Drives the sync of one collection through the fixture: a test puts records into the tables and
 * files into the directory, calls Sync(), then checks the SyncReport against what both sides hold.
 * The state file carries over from one Sync() to the next, so the order of calls matters: the
 * first run sets the last state, and edits made after it are judged against that. Many tests end
 * in ExpectInStep(), which runs the sync again and wants nothing left to do. The test of a record
 * changed in mid-run calls ApplySyncChanges directly, since it needs a plan older than the table.
 */
#include "interchange/collection_sync.h"

#include <gtest/gtest.h>

#include "interchange/record_uid.h"
#include "interchange/sync_test_fixture.h"
#include "records/name_record.h"
#include "records/todo_record.h"

namespace calvora::interchange {
namespace {

using Strings = std::vector<std::string>;

class CollectionSyncTest : public SyncFixture {
 protected:
  // The sum lets a test ask for no table writes at all without caring which kind of write went
  // wrong.
  static size_t TableChanges(const SyncReport& r) { return r.table_added + r.table_changed + r.table_removed; }
  static size_t FileChanges(const SyncReport& r) { return r.file_added + r.file_changed + r.file_removed; }
  // A second run finds both sides in step.
  void ExpectInStep() {
    // A real run, not a dry one: it may write to both sides, so checks on the first run's results
    // belong before this call.
    SyncReport again = Sync();
    EXPECT_EQ(TableChanges(again) + FileChanges(again) + again.conflicts + again.copies, 0u);
    // Zero counts would also come from a sync that overlooks a difference, so the two sides are
    // compared directly as well.
    EXPECT_EQ(Topics(), FileTopics());
  }
};

TEST_F(CollectionSyncTest, NewItemsGoBothWays) {
  std::string stamp = AddAppt("Review");
  // This UID comes from elsewhere, so the file has to keep the name it came with, as the list of
  // files below checks.
  PutFile("dentist.ics", Event("dentist@phone", "Dentist"));
  SyncReport r = Sync();
  EXPECT_EQ(r.table_added, 1u);
  EXPECT_EQ(r.file_added, 1u);
  EXPECT_EQ(Topics(), (Strings{"Dentist", "Review"}));
  // The record's file is named by its UID and carries it.
  std::string uid = UidOfStamp(TableId::Appts, stamp);
  // The expected name is the UID up to its '@' with "_calvora.ics" behind it, so the '@' itself
  // stays out of the file name.
  std::string name = uid.substr(0, uid.find('@')) + "_calvora.ics";
  EXPECT_EQ(Files(), (Strings{name, "dentist.ics"}));
  EXPECT_NE(Slurp(name).find("UID:" + uid + "\r\n"), std::string::npos);
  EXPECT_NE(Slurp(name).find("SUMMARY:Review\r\n"), std::string::npos);
  ExpectInStep();
}

TEST_F(CollectionSyncTest, ChangesAndRemovalsGoToTheOtherSide) {
  std::string mine = AddAppt("Mine");
  std::string gone_here = AddAppt("Removed here");
  PutFile("theirs.ics", Event("theirs@phone", "Theirs"));
  PutFile("gone.ics", Event("gone@phone", "Removed there"));
  Sync();
  // Two records were given files and two files were there before: 2 + 2 = 4. Without all four in
  // the state, the edits below would be taken for new items.
  ASSERT_EQ(Files().size(), 4u);

  ChangeAppt(mine, "Mine, moved");
  RemoveAppt(gone_here);
  // The last argument moves the event by that many days from today; the loop below looks for
  // TodayNumber() + 1 to see that the date came over along with the topic.
  PutFile("theirs.ics", Event("theirs@phone", "Theirs, moved", 1));
  std::filesystem::remove(PathOf("gone.ics"));
  // The four edits are one change and one removal on each side, so each of the four counts must be
  // exactly 1.
  SyncReport r = Sync();
  EXPECT_EQ(r.table_changed, 1u);
  EXPECT_EQ(r.table_removed, 1u);
  EXPECT_EQ(r.file_changed, 1u);
  EXPECT_EQ(r.file_removed, 1u);
  EXPECT_EQ(r.conflicts, 0u);
  EXPECT_EQ(Topics(), (Strings{"Mine, moved", "Theirs, moved"}));
  // Of the four files, the one of the record removed here and gone.ics are no more, which leaves
  // 2.
  EXPECT_EQ(Files().size(), 2u);
  for (const ApptRecord& a : Appts()) {
    if (a.Topic() == "Theirs, moved") { EXPECT_EQ(a.Date(), TodayNumber() + 1); }
    if (a.Topic() == "Mine, moved") { EXPECT_EQ(a.Stamp(), mine) << "a change keeps the stamp"; }
  }
  ExpectInStep();
}

TEST_F(CollectionSyncTest, AChangeOnBothSidesKeepsBothAndSaysSo) {
  std::string stamp = AddAppt("Meeting");
  Sync();
  std::string file = Files().front();
  std::string uid = UidOfStamp(TableId::Appts, stamp);
  ChangeAppt(stamp, "Meeting at 10");
  // The file keeps the record's own UID, so this is the same item changed on both sides and not a
  // new event.
  PutFile(file, Event(uid, "Meeting at 11"));
  // The dry run saves no state and writes nothing, so the real run after it must meet the very
  // same conflict.
  SyncReport dry = Sync(SyncKind::Id::Calendar, true);
  EXPECT_EQ(dry.conflicts, 1u);
  EXPECT_EQ(dry.table_added, 1u);
  // Added and changed are summed: the conflict copy needs a new file, while the item's own file is
  // rewritten.
  EXPECT_EQ(dry.file_added + dry.file_changed, 2u) << "the copy's file and the table's version";
  SyncReport r = Sync();
  EXPECT_EQ(r.conflicts, 1u);
  ASSERT_EQ(r.notes.size(), 1u);
  // rfind with position 0 can match at the start alone, so this tests how the note begins and
  // leaves its ending open.
  EXPECT_EQ(r.notes[0].rfind("conflict: " + PathOf(file) + " was changed both here and there", 0), 0u);
  EXPECT_EQ(ApptOf(stamp).Topic(), "Meeting at 10") << "the table's version stays";
  EXPECT_EQ(Topics(), (Strings{"(conflict) Meeting at 11", "Meeting at 10"}));
  EXPECT_NE(Slurp(file).find("SUMMARY:Meeting at 10"), std::string::npos) << "the file gets the table's";
  EXPECT_EQ(FileTopics(), Topics()) << "the conflict copy has a file of its own";
  ExpectInStep();
}

TEST_F(CollectionSyncTest, OneSideChangedTheOtherRemovedKeepsTheChange) {
  std::string here = AddAppt("Changed here");
  PutFile("there.ics", Event("there@phone", "There"));
  Sync();
  std::string here_file;
  // The file written for our record is named from its UID, so it is found as the one that is not
  // there.ics.
  for (const std::string& f : Files()) {
    if (f != "there.ics") here_file = f;
  }
  ChangeAppt(here, "Changed here again");
  std::filesystem::remove(PathOf(here_file));
  PutFile("there.ics", Event("there@phone", "Changed there"));
  // The record read from there.ics got its stamp during the sync, so it is looked up by topic.
  for (const ApptRecord& a : Appts()) {
    if (a.Topic() == "There") RemoveAppt(a.Stamp());
  }
  SyncReport r = Sync();
  EXPECT_EQ(Topics(), (Strings{"Changed here again", "Changed there"}));
  EXPECT_EQ(FileTopics(), Topics());
  // The side that lost the item counts it as added again, not as changed: one record comes back
  // from there.ics and one file is written from our record.
  EXPECT_EQ(r.table_added, 1u);
  EXPECT_EQ(r.file_added, 1u);
  ExpectInStep();
}

TEST_F(CollectionSyncTest, RecurringEventsAreReadOnlyCopies) {
  // Weekly with COUNT=3 from today falls on days 0, 7 and 14, so one file makes three copies:
  // copies is 3, copied is 1.
  PutFile("standup.ics", Event("standup@phone", "Standup", 0, "RRULE:FREQ=WEEKLY;COUNT=3\r\n"));
  SyncReport r = Sync();
  EXPECT_EQ(r.copies, 3u);
  EXPECT_EQ(r.copied, 1u);
  const std::string copy = std::string(kReadOnlyMark) + "Standup";
  EXPECT_EQ(copy, "\xEC Standup") << "the mark is one character and a blank";
  EXPECT_EQ(Topics(), (Strings{copy, copy, copy}));
  std::string before = Slurp("standup.ics");

  // A change to a copy is reported and never sent.
  ChangeAppt(Appts()[1].Stamp(), copy + ", moved");
  r = Sync();
  EXPECT_EQ(r.not_sent, 1u);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_NE(r.notes[0].find("not sent"), std::string::npos);
  EXPECT_EQ(FileChanges(r), 0u);
  EXPECT_EQ(Slurp("standup.ics"), before);
  // The changed copy must not be taken for a new record either, which would give it a file of its
  // own.
  EXPECT_EQ(Files(), Strings{"standup.ics"});

  // A new rule makes the copies again; a removed file removes them.
  PutFile("standup.ics", Event("standup@phone", "Standup", 0, "RRULE:FREQ=WEEKLY;COUNT=2\r\n"));
  r = Sync();
  EXPECT_EQ(r.copies, 2u);
  // The three old copies go, the one changed by hand among them, and two new ones take their
  // place.
  EXPECT_EQ(r.table_removed, 3u);
  EXPECT_EQ(Topics(), (Strings{copy, copy}));
  std::filesystem::remove(PathOf("standup.ics"));
  r = Sync();
  EXPECT_EQ(r.table_removed, 2u);
  EXPECT_TRUE(Appts().empty());
  EXPECT_TRUE(Files().empty());
}

// An override of one occurrence replaces it and is a read-only copy too,
// also alone in its file (its rule kept elsewhere).
TEST_F(CollectionSyncTest, AnOverrideIsACopyInPlaceOfItsOccurrence) {
  // The second occurrence of a weekly event that starts today, the one both overrides name in
  // their RECURRENCE-ID.
  const std::string second = Ymd(TodayNumber() + 7);
  std::string both = Event("standup@phone", "Standup", 0, "RRULE:FREQ=WEEKLY;COUNT=3\r\n");
  // Inserted before END:VCALENDAR, so the rule and its override are read from one file.
  both.insert(both.find("END:VCALENDAR"), "BEGIN:VEVENT\r\nUID:standup@phone\r\nRECURRENCE-ID:" + second +
                                              "T090000\r\nDTSTART:" + second +
                                              "T140000\r\nSUMMARY:Standup moved\r\nEND:VEVENT\r\n");
  PutFile("standup.ics", both);
  PutFile("moved.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:review@phone\r\nRECURRENCE-ID:" +
                           second + "T090000\r\nDTSTART:" + second +
                           "T100000\r\nSUMMARY:Review moved\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  SyncReport r = Sync();
  // The rule gives 3 occurrences, one of them replaced by its override and not added to, and
  // moved.ics gives 1 more: 3 + 1 = 4.
  EXPECT_EQ(r.copies, 4u);
  const std::string mark(kReadOnlyMark);
  EXPECT_EQ(Topics(), (Strings{mark + "Review moved", mark + "Standup", mark + "Standup", mark + "Standup moved"}));
  EXPECT_EQ(Sync().copies, 0u);
}

TEST_F(CollectionSyncTest, CopiesAreMadeAgainAfterThirtyDays) {
  PutFile("standup.ics", Event("standup@phone", "Standup", 0, "RRULE:FREQ=DAILY;COUNT=2\r\n"));
  PutFile("todo.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t@phone\r\nSUMMARY:Water plants\r\n"
          "RRULE:FREQ=WEEKLY\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  EXPECT_EQ(Sync().copies, 2u);
  EXPECT_EQ(Sync().copies, 0u);
  // A thing to do with a rule is read-only too: a rewrite would lose the rule.
  SyncReport tasks = Sync(SyncKind::Id::Tasks);
  // The rule has no COUNT, yet a thing to do gives a single copy and is not spread over its dates
  // as an event is.
  EXPECT_EQ(tasks.copies, 1u);
  std::vector<TodoRecord> todo;
  ASSERT_TRUE(ReadWholeTable(TableId::Todo, todo).ok());
  ASSERT_EQ(todo.size(), 1u);
  EXPECT_EQ(todo[0].Item(), std::string(kReadOnlyMark) + "Water plants");

  SyncState state;
  std::string why;
  ASSERT_TRUE(SyncState::Load(std::string(SyncState::kFileName), state, why)) << why;
  // This is a copy of the collection, so the edit below counts after Put() and Save() alone.
  SyncCollection cal = *state.Find("calendar");
  ASSERT_EQ(cal.items.size(), 1u);
  EXPECT_EQ(cal.items[0].expanded, TodayNumber());
  // Ages the copies by editing the saved state, since the test cannot wait. Exactly 30 days is the
  // edge, and it must already count as passed.
  cal.items[0].expanded = TodayNumber() - 30;
  state.Put(cal);
  ASSERT_TRUE(state.Save(std::string(SyncState::kFileName), why)) << why;
  SyncReport r = Sync();
  // Two are made and two removed, so the table still holds 2 and not 4. The run after this finds a
  // fresh date in the state and makes none.
  EXPECT_EQ(r.copies, 2u);
  EXPECT_EQ(r.table_removed, 2u);
  EXPECT_EQ(Appts().size(), 2u);
  EXPECT_EQ(Sync().copies, 0u);
}

TEST_F(CollectionSyncTest, ADryRunChangesNothing) {
  AddAppt("Mine");
  PutFile("theirs.ics", Event("theirs@phone", "Theirs"));
  SyncReport r = Sync(SyncKind::Id::Calendar, true);
  EXPECT_EQ(r.table_added, 1u);
  EXPECT_EQ(r.file_added, 1u);
  EXPECT_EQ(Topics(), Strings{"Mine"});
  EXPECT_EQ(Files(), Strings{"theirs.ics"});
  // A state saved here would tell the next real run that both items were already in step, though
  // neither had been written.
  EXPECT_FALSE(Exists(std::string(SyncState::kFileName)));
}

TEST_F(CollectionSyncTest, WithoutItsStateItemsPairByUidAndContent) {
  AddAppt("Mine");
  PutFile("theirs.ics", Event("theirs@phone", "Theirs"));
  Sync();
  // Without the state both sides look new. The file of "Mine" carries a UID of ours, while
  // "Theirs" has a foreign one and can pair by its fields alone.
  std::filesystem::remove(std::string(SyncState::kFileName));
  SyncReport r = Sync();
  EXPECT_EQ(TableChanges(r) + FileChanges(r) + r.conflicts, 0u) << "nothing added twice";
  EXPECT_EQ(Topics(), (Strings{"Mine", "Theirs"}));
  EXPECT_EQ(Files().size(), 2u);
}

TEST_F(CollectionSyncTest, AFileThatCannotBeReadIsLeftAloneAndNamed) {
  // This event has neither a UID nor a DTSTART.
  PutFile("bad.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  PutFile("good.ics", Event("good@phone", "Good"));
  SyncReport r = Sync();
  EXPECT_EQ(r.faults, 1u);
  ASSERT_GE(r.notes.size(), 2u);
  EXPECT_EQ(r.notes[0].rfind(PathOf("bad.ics") + ":", 0), 0u);
  EXPECT_EQ(Topics(), Strings{"Good"});
  EXPECT_EQ(Files(), (Strings{"bad.ics", "good.ics"}));
  EXPECT_EQ(Sync().faults, 1u) << "tried again on the next run";
}

TEST_F(CollectionSyncTest, ARecordChangedWhileTheSyncRunsIsLeftForTheNext) {
  // The plan is made from one read; a record changed before the write is
  // not overwritten (the planner's save wins, the next sync sees both).
  std::string stamp = AddAppt("Mine");
  std::vector<SyncTableChange> changes(1);
  changes[0].kind = SyncTableChange::Kind::Rewrite;
  // `old` is the record as the table has it, `now` is what the sync wants to write, and `stale`
  // stands for a plan made from other contents.
  ApptRecord old = ApptOf(stamp), now = old, stale = old;
  now.SetTopic("by the sync");
  stale.SetTopic("as the plan saw it");
  changes[0].old_bytes.assign(stale.bytes().begin(), stale.bytes().end());
  changes[0].now_bytes.assign(now.bytes().begin(), now.bytes().end());
  const TableId tables[] = {TableId::Appts};
  // A change passed over is no failure: the call still succeeds, and `done` alone tells that the
  // record was left as it was.
  ASSERT_TRUE(ApplySyncChanges(tables, changes).ok());
  EXPECT_FALSE(changes[0].done);
  EXPECT_EQ(ApptOf(stamp).Topic(), "Mine");
  // The same change again, now with old bytes equal to the table's: this time it must be made.
  changes[0].old_bytes.assign(old.bytes().begin(), old.bytes().end());
  ASSERT_TRUE(ApplySyncChanges(tables, changes).ok());
  EXPECT_TRUE(changes[0].done);
  EXPECT_EQ(ApptOf(stamp).Topic(), "by the sync");
}

TEST_F(CollectionSyncTest, ThingsToDoMoveBetweenTodoAndDone) {
  PutFile("t.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t@phone\r\nSUMMARY:Read\r\n"
          "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  PutFile("e.ics", Event("e@phone", "An event, not a thing to do"));
  SyncReport r = Sync(SyncKind::Id::Tasks);
  EXPECT_EQ(r.table_added, 1u);
  std::vector<TodoRecord> todo, done;
  ASSERT_TRUE(ReadWholeTable(TableId::Todo, todo).ok());
  ASSERT_EQ(todo.size(), 1u);
  EXPECT_EQ(todo[0].Item(), "Read");
  PutFile("t.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t@phone\r\nSUMMARY:Read\r\n"
          "STATUS:COMPLETED\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  r = Sync(SyncKind::Id::Tasks);
  EXPECT_EQ(r.table_changed, 1u);
  todo.clear();
  ASSERT_TRUE(ReadWholeTable(TableId::Todo, todo).ok());
  ASSERT_TRUE(ReadWholeTable(TableId::Done, done).ok());
  EXPECT_TRUE(todo.empty());
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].Done());
  EXPECT_TRUE(Appts().empty()) << "the event is not the tasks' business";
  EXPECT_EQ(Files(), (Strings{"e.ics", "t.ics"}));
}

TEST_F(CollectionSyncTest, ContactsGoBothWays) {
  {
    // The block ends the frame before Sync() works on the same table.
    TableFrame f(TableId::Names);
    NameRecord n;
    ASSERT_TRUE(NewBlankRecord({f.handle()}, n).ok());
    n.SetName("Ann Lee");
    n.SetFreeText(6, "555-0100");
    uint32_t number = 0;
    ASSERT_TRUE(InsertWithKeys(f.handle(), TableId::Names, n.bytes(), number).ok());
  }
  PutFile("bob.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob@phone\r\nFN:Bob Roe\r\nEND:VCARD\r\n");
  SyncReport r = Sync(SyncKind::Id::Contacts);
  EXPECT_EQ(r.table_added, 1u);
  EXPECT_EQ(r.file_added, 1u);
  std::vector<NameRecord> names;
  ASSERT_TRUE(ReadWholeTable(TableId::Names, names).ok());
  ASSERT_EQ(names.size(), 2u);
  std::string ann;
  for (const std::string& f : Files()) {
    if (f != "bob.vcf") ann = Slurp(f);
  }
  EXPECT_NE(ann.find("FN:Ann Lee\r\n"), std::string::npos);
  // The text put into free field 6 above has to come out in the card.
  EXPECT_NE(ann.find("555-0100"), std::string::npos);
  r = Sync(SyncKind::Id::Contacts);
  // The card written for Ann must read back as the same record, or each run would rewrite one
  // side.
  EXPECT_EQ(TableChanges(r) + FileChanges(r), 0u);
}

}  // namespace
}  // namespace calvora::interchange
