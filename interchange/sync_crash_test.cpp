// A sync cut at each of its writes in turn (a crash before the write, a torn
// write, a full disk): both sides stay readable, and the next sync finishes
// the work with nothing lost and nothing twice.
#include <gtest/gtest.h>

#include "interchange/record_uid.h"
#include "interchange/sync_test_fixture.h"
#include "store/crash_testing.h"

namespace calvora::interchange {
namespace {

using Strings = std::vector<std::string>;

class SyncCrashTest : public SyncFixture {
 protected:
  // Both sides after a first sync, then changed on each side in every way.
  void Scenario() {
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    std::filesystem::create_directory("vdir");
    AddAppt("Stays");
    std::string here = AddAppt("Changed here");
    std::string gone = AddAppt("Removed here");
    std::string both = AddAppt("Both");
    PutFile("there.ics", Event("there@phone", "Changed there"));
    PutFile("gone.ics", Event("gone@phone", "Removed there"));
    PutFile("rule.ics", Event("rule@phone", "Standup", 0, "RRULE:FREQ=WEEKLY;COUNT=2\r\n"));
    Sync();
    ChangeAppt(here, "Changed here, new");
    RemoveAppt(gone);
    ChangeAppt(both, "Both, here");
    AddAppt("New here");
    PutFile("there.ics", Event("there@phone", "Changed there, new"));
    std::filesystem::remove(PathOf("gone.ics"));
    PutFile("new.ics", Event("new@phone", "New there"));
    for (const std::string& f : Files()) {
      if (Slurp(f).find(UidOfStamp(TableId::Appts, both)) != std::string::npos) {
        PutFile(f, Event(UidOfStamp(TableId::Appts, both), "Both, there"));
      }
    }
    PutFile("rule.ics", Event("rule@phone", "Standup", 0, "RRULE:FREQ=WEEKLY;COUNT=3\r\n"));
  }

  bool NoTemporaryFile() const {
    for (const std::string& f : Files()) {
      if (f.starts_with(".calvdb-")) return false;
    }
    return !Exists(std::string(SyncState::kFileName) + ".tmp");
  }
};

TEST_F(SyncCrashTest, ACutSyncIsFinishedByTheNext) {
  Scenario();
  Sync();
  ASSERT_EQ(Sync().conflicts, 0u);
  const Strings topics = Topics();
  const Strings files = FileTopics();
  const std::string copy = std::string(kReadOnlyMark) + "Standup";
  Strings expected = {"(conflict) Both, there", copy, copy, copy, "Both, here", "Changed here, new",
                      "Changed there, new", "New here", "New there", "Stays"};
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(topics, expected);
  ASSERT_EQ(files.size(), topics.size()) << "one event a record; the rule's file gives three";

  testing::CutRun run;
  Scenario();
  run.writes = testing::CountWrites([&] { Sync(); });
  run.cuts = {testing::WriteCut::Crash, testing::WriteCut::TornCrash, testing::WriteCut::DiskFull};
  run.restore = [&] { Scenario(); };
  run.change = [&] { Sync(); };
  run.check = [&](const testing::CutPoint& at) {
    SyncReport finish = Sync();

    EXPECT_EQ(finish.faults, 0u) << at.where << (finish.notes.empty() ? "" : ": " + finish.notes[0]);
    SyncReport again = Sync();
    EXPECT_EQ(again.table_added + again.table_changed + again.table_removed + again.file_added +
                  again.file_changed + again.file_removed + again.conflicts,
              0u)
        << at.where;
    EXPECT_EQ(Topics(), topics) << at.where;
    EXPECT_EQ(FileTopics(), files) << at.where;
    EXPECT_TRUE(NoTemporaryFile()) << at.where;
  };
  testing::CutAtEveryWrite(run);
}

TEST_F(SyncCrashTest, AConflictFoundWithoutStateIsKeptOnceWhereverItIsCut) {
  const auto scenario = [&] {
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    std::filesystem::create_directory("vdir");
    std::string both = AddAppt("Both");
    Sync();
    ChangeAppt(both, "Both, here");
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

}  // namespace
}  // namespace calvora::interchange
