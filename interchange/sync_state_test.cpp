/*
 * Checks the text form of the sync state and its way to disk and back. A shared sample with
 * awkward bytes is written, compared with exact lines and read again; a table of damaged texts
 * ties each fault to its line; then single bytes of the sample's text are overwritten one at a
 * time. The last test uses a real file in a temporary directory and makes one save fail part-way.
 */
#include "interchange/sync_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/file_faults.h"
#include "platform/temp_dir.h"

namespace calvora::interchange {
namespace {

// Covers the forms that need care: texts with a space, a tab, '%' and a line feed, a negative
// time, the largest hash, an item without records and a collection without items. Each call builds
// it anew, so a test can compare against a second Sample().
SyncState Sample() {
  SyncState s;
  SyncCollection cal{"calendar", "/home/a b/cal", {}};
  cal.items.push_back({"one@x", "one.ics", 147, 1799060534838318247, 42, false, 0, {{"CMP\x01\x02", 0x5fd9d189aab03df5}}});
  // The second Stamp is built with an explicit length because a plain literal would stop at its
  // leading NUL.
  cal.items.push_back({"we\tird%uid\n", "w e.ics", 1, -5, 7, true, 155962,
                       {{"A", 1}, {std::string("\0\xff", 2), 0xffffffffffffffff}}});
  cal.items.push_back({"empty@x", "e.ics", 0, 0, 0, true, 10, {}});
  s.collections.push_back(cal);
  s.collections.push_back({"contacts", "/c", {}});
  return s;
}

TEST(SyncStateTest, TextRoundTrips) {
  SyncState s = Sample();
  std::string text = s.Serialize();
  // The inner find gives the first line end and the outer one the second, so the substring is the
  // first two lines.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "calvora-sync\t1\nC\tcalendar\t/home/a%20b/cal\n");
  // The letters CMP of the Stamp become 434d50, and its bytes 1 and 2 become 0102.
  EXPECT_NE(text.find("I\tone@x\tone.ics\t147\t1799060534838318247\t42\tw\t0\t434d500102:5fd9d189aab03df5\n"),
            std::string::npos);
  EXPECT_NE(text.find("I\twe%09ird%25uid%0A\tw%20e.ics\t1\t-5\t7\tr\t155962\t41:0000000000000001,00ff:ffffffffffffffff\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("C\tcontacts\t/c\nE\t3\n"));
  SyncState back;
  std::string why;
  ASSERT_TRUE(SyncState::Parse(text, back, why)) << why;
  EXPECT_EQ(back.collections, s.collections);
}

TEST(SyncStateTest, DamagedTextIsAFaultWithItsLine) {
  const std::string head = "calvora-sync\t1\nC\tcalendar\t/c\n";
  const std::string item = "I\tu\tf.ics\t1\t2\t3\tw\t0\t41:0000000000000001\n";
  struct Case {
    std::string text;
    std::string why;
  };
  const Case cases[] = {
      {"", "the file is empty"},
      {"calvora-sync\t2\nE\t0\n", "line 1: not a sync state file"},
      {head + item, "line 4: the end line is missing"},
      {head + item + "E\t2\n", "line 4: the end line does not count"},
      {head + item + "E\t1", "line 4: the last line has no line end"},
      {head + item + "E\t1\nC\tx\t/y\n", "line 5: a line after the end line"},
      {"calvora-sync\t1\n" + item + "E\t1\n", "line 2: an item before any collection"},
      {head + "C\tcalendar\t/d\nE\t0\n", "line 3: the collection calendar comes twice"},
      {"calvora-sync\t1\nC\tcalendar\tcal\nE\t0\n", "line 2: a collection line"},
      {head + "I\tu\tf.ics\t1\t2\t3\tw\t0\n" + "E\t1\n", "line 3: an item line has 9 fields"},
      {head + "I\t\tf.ics\t1\t2\t3\tw\t0\t41:0000000000000001\nE\t1\n", "line 3: the UID"},
      {head + "I\tu\ta/b\t1\t2\t3\tw\t0\t41:0000000000000001\nE\t1\n", "line 3: the file name"},
      {head + "I\tu\t..\t1\t2\t3\tw\t0\t41:0000000000000001\nE\t1\n", "line 3: the file name"},
      {head + "I\tu\tf%2\t1\t2\t3\tw\t0\t41:0000000000000001\nE\t1\n", "line 3: the file name"},
      {head + "I\tu\tf\t-1\t2\t3\tw\t0\t41:0000000000000001\nE\t1\n", "line 3: size, time and inode"},
      {head + "I\tu\tf\t1\t2x\t3\tw\t0\t41:0000000000000001\nE\t1\n", "line 3: size, time and inode"},
      {head + "I\tu\tf\t1\t2\t3\tx\t0\t41:0000000000000001\nE\t1\n", "line 3: the kind"},
      {head + "I\tu\tf\t1\t2\t3\tr\t9999999\t41:0000000000000001\nE\t1\n", "line 3: the day"},
      {head + "I\tu\tf\t1\t2\t3\tw\t0\t4:0000000000000001\nE\t1\n", "line 3: the records"},
      {head + "I\tu\tf\t1\t2\t3\tw\t0\t41:000000000000001\nE\t1\n", "line 3: the records"},
      {head + "I\tu\tf\t1\t2\t3\tw\t0\t41:000000000000000g\nE\t1\n", "line 3: the records"},
      {head + "I\tu\tf\t1\t2\t3\tw\t0\t-\nE\t1\n", "line 3: the records"},
      {head + "I\tu\tf\t1\t2\t3\tw\t0\t41:0000000000000001,42:0000000000000001\nE\t1\n",
       "line 3: an item of kind w has one record"},
      {head + item + item + "E\t2\n", "line 4: the file f.ics comes twice"},
      {head + "X\n", "line 3: a line of no known kind"},
  };
  for (const Case& c : cases) {
    SyncState s;
    std::string why;
    EXPECT_FALSE(SyncState::Parse(c.text, s, why)) << c.text;
    // rfind from position 0 can match only at the start, so `c.why` is a prefix and the rest of
    // the message may vary.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.text << "\ngave: " << why;
  }
}

TEST(SyncStateTest, EveryOneByteChangeGivesAStateOrAFault) {
  const std::string text = Sample().Serialize();
  for (size_t i = 0; i < text.size(); ++i) {
    for (int b : {0, int{'\t'}, int{'\n'}, int{'%'}, int{'x'}, 0xff}) {
      std::string bad = text;
      bad[i] = static_cast<char>(b);
      SyncState s;
      std::string why;
      // Some changes still give a valid state, such as an x inside a UID, so only a refusal is
      // checked: it must come with a reason.
      if (!SyncState::Parse(bad, s, why)) { EXPECT_FALSE(why.empty()); }
    }
  }
}

TEST(SyncStateTest, SavedWholeAndLoadedBack) {
  TempDir dir;
  const std::string path = dir / "CALVORA.SYN";
  SyncState none;
  std::string why;
  ASSERT_TRUE(SyncState::Load(path, none, why)) << "a missing file is an empty state";
  EXPECT_TRUE(none.collections.empty());
  ASSERT_TRUE(Sample().Save(path, why)) << why;
  SyncState back;
  ASSERT_TRUE(SyncState::Load(path, back, why)) << why;
  EXPECT_EQ(back.collections, Sample().collections);

  // A full disk leaves the old file as it was, and no temporary file.
  SyncState other;
  other.collections.push_back({"tasks", "/t", {}});
  FaultReset();
  FaultShortWriteNth(1, 3);
  EXPECT_FALSE(other.Save(path, why));
  // Reset before the old file is read back, so that the injected fault concerns Save alone.
  FaultReset();
  EXPECT_EQ(why, "cannot be written: the disk is full");
  ASSERT_TRUE(SyncState::Load(path, back, why)) << why;
  EXPECT_EQ(back.collections, Sample().collections);
  EXPECT_FALSE(std::ifstream(path + ".tmp").good());

  std::ofstream(path) << "calvora-sync\t1\nE\t3\n";
  EXPECT_FALSE(SyncState::Load(path, back, why));
  EXPECT_EQ(why, "line 2: the end line does not count the items");
}

}  // namespace
}  // namespace calvora::interchange
