// A sync cut at each of its writes in turn (a crash before the write, a torn
// write, a full disk): both sides stay readable, and the next sync finishes
// the work with nothing lost and nothing twice.
#include <gtest/gtest.h>

#include "interchange/record_uid.h"
#include "interchange/sync_test_fixture.h"
#include "interchange/tel_types.h"
#include "store/crash_testing.h"

namespace calvora::interchange {
namespace {

using Strings = std::vector<std::string>;

// Builds the same starting point again and again: the uncut run that gives the expected result and
// the runs that are cut all start from Scenario(), so their ends can be compared title by title.
class SyncCrashTest : public SyncFixture {
 protected:
  // Both sides after a first sync, then changed on each side in every way.
  void Scenario() {
    // Scenario() also serves as the restore step between cuts, so it empties the whole working
    // directory first. A state file or a half-written file left by the cut before would otherwise
    // change where the next run starts.
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    std::filesystem::create_directory("vdir");
    AddAppt("Stays");
    std::string here = AddAppt("Changed here");
    std::string gone = AddAppt("Removed here");
    std::string both = AddAppt("Both");
    PutFile("there.ics", Event("there@phone", "Changed there"));
    PutFile("gone.ics", Event("gone@phone", "Removed there"));
    // The rule gives two records now and three after the rewrite below (COUNT=2, then COUNT=3), so
    // the sync under test has to replace the copies of a read-only file as well.
    PutFile("rule.ics", Event("rule@phone", "Standup", 0, "RRULE:FREQ=WEEKLY;COUNT=2\r\n"));
    // This sync pairs each record with its file and leaves a state behind. The edits after it are
    // then changes against a known common state and not first sightings.
    Sync();
    ChangeAppt(here, "Changed here, new");
    RemoveAppt(gone);
    ChangeAppt(both, "Both, here");
    AddAppt("New here");
    PutFile("there.ics", Event("there@phone", "Changed there, new"));
    std::filesystem::remove(PathOf("gone.ics"));
    PutFile("new.ics", Event("new@phone", "New there"));
    // The sync chose the name of the file it wrote for this record, so the file is found by the
    // UID inside it. Writing the same UID back keeps it the partner of the record, which makes the
    // two edits a conflict.
    for (const std::string& f : Files()) {
      if (Slurp(f).find(UidOfStamp(TableId::Appts, both)) != std::string::npos) {
        PutFile(f, Event(UidOfStamp(TableId::Appts, both), "Both, there"));
      }
    }
    PutFile("rule.ics", Event("rule@phone", "Standup", 0, "RRULE:FREQ=WEEKLY;COUNT=3\r\n"));
  }

  // Looks in both places where a temporary can stay behind: item files in the vdir under the
  // .calvdb- prefix, and the state's .tmp in the working directory.
  bool NoTemporaryFile() const {
    for (const std::string& f : Files()) {
      if (f.starts_with(".calvdb-")) return false;
    }
    return !Exists(std::string(SyncState::kFileName) + ".tmp");
  }
};

// An uncut sync first gives the titles to expect on both sides; then each cut run is finished by a
// plain sync and has to arrive at the same titles.
TEST_F(SyncCrashTest, ACutSyncIsFinishedByTheNext) {
  Scenario();
  Sync();
  // The second sync shows that the conflict was settled by the first and is not found again.
  ASSERT_EQ(Sync().conflicts, 0u);
  const Strings topics = Topics();
  const Strings files = FileTopics();
  const std::string copy = std::string(kReadOnlyMark) + "Standup";
  // Ten titles: the conflict keeps both versions, the rule gives three copies, and neither removed
  // item is there. The list is sorted below because the mark's byte 0xEC comes after the ASCII
  // letters.
  Strings expected = {"(conflict) Both, there", copy, copy, copy, "Both, here", "Changed here, new",
                      "Changed there, new", "New here", "New there", "Stays"};
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(topics, expected);
  ASSERT_EQ(files.size(), topics.size()) << "one event a record; the rule's file gives three";

  testing::CutRun run;
  // Counting runs a real sync and uses the scenario up, so the scenario is built afresh before it.
  // The count then belongs to the same work that the cut runs do.
  Scenario();
  run.writes = testing::CountWrites([&] { Sync(); });
  run.cuts = {testing::WriteCut::Crash, testing::WriteCut::TornCrash, testing::WriteCut::DiskFull};
  run.restore = [&] { Scenario(); };
  run.change = [&] { Sync(); };
  run.check = [&](const testing::CutPoint& at) {
    // This sync runs without a cut and has to complete whatever the cut one left undone.
    SyncReport finish = Sync();

    EXPECT_EQ(finish.faults, 0u) << at.where << (finish.notes.empty() ? "" : ": " + finish.notes[0]);
    // With every counter at zero, the sync before left nothing over. An item that was written but
    // not noted in the state would show here as a change or a conflict.
    SyncReport again = Sync();
    EXPECT_EQ(again.table_added + again.table_changed + again.table_removed + again.file_added +
                  again.file_changed + again.file_removed + again.conflicts,
              0u)
        << at.where;
    // Equal lists catch both kinds of damage: a lost item makes the list shorter, and one added
    // twice makes it longer.
    EXPECT_EQ(Topics(), topics) << at.where;
    EXPECT_EQ(FileTopics(), files) << at.where;
    EXPECT_TRUE(NoTemporaryFile()) << at.where;
  };
  testing::CutAtEveryWrite(run);
}

// Without a state nothing tells which side changed, so two differing versions under one UID must
// both be kept. A cut between keeping the second version and noting it must not lead to a third.
TEST_F(SyncCrashTest, AConflictFoundWithoutStateIsKeptOnceWhereverItIsCut) {
  const auto scenario = [&] {
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    std::filesystem::create_directory("vdir");
    std::string both = AddAppt("Both");
    Sync();
    ChangeAppt(both, "Both, here");
    // One record was synced into an empty vdir, so the front file is the one that belongs to it.
    PutFile(Files().front(), Event(UidOfStamp(TableId::Appts, both), "Both, there"));
    std::filesystem::remove(std::string(SyncState::kFileName));
  };
  const Strings both = {"(conflict) Both, there", "Both, here"};
  testing::CutRun run;
  scenario();
  run.writes = testing::CountWrites([&] { Sync(); });
  run.cuts = {testing::WriteCut::Crash, testing::WriteCut::TornCrash, testing::WriteCut::DiskFull};
  run.restore = scenario;
  run.change = [&] { Sync(); };
  run.check = [&](const testing::CutPoint& at) {
    Sync();
    SyncReport again = Sync();
    EXPECT_EQ(again.conflicts + again.table_added + again.file_added + again.file_changed, 0u) << at.where;
    EXPECT_EQ(Topics(), both) << at.where;
    EXPECT_EQ(FileTopics(), both) << at.where;
    EXPECT_TRUE(NoTemporaryFile()) << at.where;
  };
  testing::CutAtEveryWrite(run);
}

// Contacts: a card added, one changed and one removed on the phone. Cut
// anywhere, the sync after it keeps every telephone's type and forgets the
// removed card's; only a failed write of CALVORA.TEL itself loses types,
// and that run says so.
TEST_F(SyncCrashTest, ACutContactsSyncKeepsTheTelephonesTypes) {
  // The UID doubles as the name, so the lines that types() builds can be matched to their cards.
  const auto card = [](const std::string& uid, const std::string& tels) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + uid + "\r\n" + tels + "END:VCARD\r\n";
  };
  const auto scenario = [&] {
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    std::filesystem::create_directory("vdir");
    PutFile("ann.vcf", card("ann", "TEL;TYPE=CELL:0170 5555\r\nTEL;TYPE=WORK:030 1234\r\n"));
    PutFile("bob.vcf", card("bob", "TEL;TYPE=HOME:040 777\r\n"));
    Sync(SyncKind::Id::Contacts);
    // Ann's cell number changes and gains PREF while her work number stays, so one entry has to be
    // replaced and the other kept.
    PutFile("ann.vcf", card("ann", "TEL;TYPE=CELL,PREF:0170 6666\r\nTEL;TYPE=WORK:030 1234\r\n"));
    std::filesystem::remove(PathOf("bob.vcf"));
    PutFile("cid.vcf", card("cid", "TEL;TYPE=HOME:040 888\r\nTEL;TYPE=CELL:0171 999\r\n"));
  };
  // Each record's name with the types its numbers go out with, and the
  // number of entries kept.
  const auto types = [&] {
    TelTypes book;
    std::vector<std::string> faults;
    EXPECT_TRUE(TelTypes::Load(kTelTypesName, book, faults)) << (faults.empty() ? "" : faults[0]);
    std::vector<NameRecord> names;
    EXPECT_TRUE(ReadWholeTable(TableId::Names, names).ok());
    Strings out;
    for (const NameRecord& n : names) {
      const std::array<std::string, 2> t = TelTypesToWrite(&book, n);
      out.push_back(n.Name() + " " + n.Text6() + " " + t[0] + " / " + n.Text7() + " " + t[1]);
    }
    // The count is added after sorting so that it stays last.
    std::sort(out.begin(), out.end());
    out.push_back(std::to_string(book.entries().size()) + " entries");
    return out;
  };
  scenario();
  Sync(SyncKind::Id::Contacts);
  const Strings kept = types();
  // Two numbers each for ann and cid make four entries; a fifth would be bob's, left behind after
  // his card was removed. The types come out in lower case, though the cards have them in
  // capitals.
  ASSERT_EQ(kept, (Strings{"ann 030 1234 work / 0170 6666 cell,pref", "cid 0171 999 cell / 040 888 home",
                           "4 entries"}));

  testing::CutRun run;
  scenario();
  run.writes = testing::CountWrites([&] { Sync(SyncKind::Id::Contacts); });
  run.cuts = {testing::WriteCut::Crash, testing::WriteCut::TornCrash, testing::WriteCut::DiskFull};
  run.restore = scenario;
  bool said = false;  // the cut run named CALVORA.TEL (a short write of it)
  run.change = [&] {
    SyncReport cut = Sync(SyncKind::Id::Contacts);
    said = std::any_of(cut.notes.begin(), cut.notes.end(),
                       [](const std::string& n) { return n.starts_with("CALVORA.TEL cannot be written"); });
  };
  run.check = [&](const testing::CutPoint& at) {
    SyncReport finish = Sync(SyncKind::Id::Contacts);
    EXPECT_EQ(finish.faults, 0u) << at.where << (finish.notes.empty() ? "" : ": " + finish.notes[0]);
    SyncReport again = Sync(SyncKind::Id::Contacts);
    EXPECT_EQ(again.table_added + again.table_changed + again.table_removed + again.file_added +
                  again.file_changed + again.file_removed + again.conflicts,
              0u)
        << at.where;
    if (!said) { EXPECT_EQ(types(), kept) << at.where; }
    // Cleared after each cut, so that a note from one run does not excuse lost types in the next.
    said = false;
    EXPECT_FALSE(Exists(std::string(kTelTypesName) + ".tmp")) << at.where;
    EXPECT_TRUE(NoTemporaryFile()) << at.where;
  };
  testing::CutAtEveryWrite(run);
}

}  // namespace
}  // namespace calvora::interchange
