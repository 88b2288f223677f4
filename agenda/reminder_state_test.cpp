/*
 * Checks the reminder state's keys, its text form and its file. Keys are compared letter by
 * letter, because they are what a restarted planner finds its dismissals by. The text tests feed
 * good and damaged lines to Parse and compare what Format returns; the file test goes through Save
 * and Load in a temporary directory, including a save that has to fail.
 */
#include "agenda/reminder_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/temp_dir.h"

namespace calvora {
namespace {

const DayNumber kDay = DayNumberOf(4, 1, 2027);

// The stamp is the same for each entry made here, so two keys can differ only by kind, day or
// start.
AgendaEntry Entry(AgendaEntry::Kind kind, DayNumber day, DaySeconds start) {
  AgendaEntry e;
  e.kind = kind;
  e.date = day;
  e.start = start;
  e.stamp = "CMP" + DateSortKey(DayNumberOf(3, 1, 2027)) + TimeSortKey(SecondsOf(10, 56, 19));
  return e;
}

TEST(ReminderStateTest, KeysNameTheDayTheTimeAndTheRecord) {
  // The day is written year first, but the stamp month first: 01/03/2027 is 3 January.
  EXPECT_EQ(ReminderState::KeyOf(Entry(AgendaEntry::Kind::Appointment, kDay, SecondsOf(9, 0, 0))),
            "A 2027-01-04 09:00 CMP 01/03/2027 10:56:19");
  EXPECT_EQ(ReminderState::KeyOf(Entry(AgendaEntry::Kind::ToDo, kDay, NoTime)), "T 2027-01-04 CMP 01/03/2027 10:56:19");
  // Moved to another time: another key, so it is reminded again.
  EXPECT_NE(ReminderState::KeyOf(Entry(AgendaEntry::Kind::Appointment, kDay, SecondsOf(9, 15, 0))),
            ReminderState::KeyOf(Entry(AgendaEntry::Kind::Appointment, kDay, SecondsOf(9, 0, 0))));
}

TEST(ReminderStateTest, ReadsWhatItWritesSkipsDamageAndDropsOldDays) {
  ReminderState s;
  // Three good lines, then six to be skipped: an unknown letter, a month 13, a time that is no
  // number, a control character, a line of 602 bytes and one with no key. The literal is split
  // after \x01 because the A would otherwise be read as a further hex digit.
  s.Parse("D A 2027-01-04 09:00 CMP 01/03/2027 10:56:19\n"
          "S 1799999999 A 2027-01-04 10:00 CMP 01/03/2027 10:56:20\n"
          "D T 2027-01-01 CMP 01/01/2027 08:00:00\n"
          "X what is this\n"
          "D A 2027-13-45 09:00 CMP\n"
          "S soon A 2027-01-04 11:00 CMP 01/03/2027 10:56:21\n"
          "D \x01" "A 2027-01-04 09:00 x\n"
          "D " + std::string(600, 'A') + "\n"
          "S 12");  // cut short
  EXPECT_EQ(s.size(), 3u);
  EXPECT_TRUE(s.Dismissed("A 2027-01-04 09:00 CMP 01/03/2027 10:56:19"));
  EXPECT_FALSE(s.Dismissed("A 2027-01-04 10:00 CMP 01/03/2027 10:56:20"));
  EXPECT_EQ(s.SnoozedUntil("A 2027-01-04 10:00 CMP 01/03/2027 10:56:20"), 1799999999);
  EXPECT_EQ(s.SnoozedUntil("A 2027-01-04 11:00 CMP 01/03/2027 10:56:21"), 0);
  // Kept from 3 January on, so the thing to do of 1 January is left out.
  EXPECT_EQ(s.Format(kDay - 1),
            "D A 2027-01-04 09:00 CMP 01/03/2027 10:56:19\n"
            "S 1799999999 A 2027-01-04 10:00 CMP 01/03/2027 10:56:20\n");
  ReminderState again;
  // NoDate as the limit keeps the old day too, so this compares all three entries.
  again.Parse(s.Format(NoDate));
  EXPECT_EQ(again.Format(NoDate), s.Format(NoDate));
}

TEST(ReminderStateTest, SavedBesideTheTablesAndReadBack) {
  TempDir dir;
  const std::string path = dir / "CALVORA.RMD";
  ReminderState missing;
  EXPECT_TRUE(missing.Load(path));  // no file: nothing dismissed
  EXPECT_EQ(missing.size(), 0u);
  ReminderState s;
  s.Dismiss("A 2027-01-04 09:00 CMP 01/03/2027 10:56:19");
  ASSERT_TRUE(s.Save(path, kDay - 1));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  ReminderState read;
  ASSERT_TRUE(read.Load(path));
  EXPECT_TRUE(read.Dismissed("A 2027-01-04 09:00 CMP 01/03/2027 10:56:19"));
  // A directory that cannot be written: a failure, the old file kept.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root may write whatever the permissions say, so the failure cannot be brought about there.
  if (::access((dir / "probe").c_str(), F_OK) != 0 && ::geteuid() != 0) {
    ReminderState more = read;
    more.Dismiss("T 2027-01-04 CMP 01/03/2027 10:56:20");
    EXPECT_FALSE(more.Save(path, kDay - 1));
    ReminderState still;
    ASSERT_TRUE(still.Load(path));
    // One entry, not two: the failed save did not touch the file.
    EXPECT_EQ(still.size(), 1u);
  }
  // Given back so that the directory can be cleared away.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace calvora
