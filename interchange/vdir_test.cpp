/*
 * Checks item naming by computation alone, then takes one temporary directory through listing,
 * replacing, a failed write, cleaning and removal. The steps of the second test build on each
 * other: the text written by the first WriteAll is what the failed one must leave in place.
 */
#include "interchange/vdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_faults.h"
#include "platform/temp_dir.h"

namespace calvora::interchange {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a match with a non-empty text also
// shows that the file exists.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(VdirTest, NamesFollowTheUidInSafeCharacters) {
  TempDir dir;
  Vdir vdir(dir.path(), ".ics");
  std::map<std::string, VdirFile> taken;
  struct Case {
    std::string uid, name;
  };
  // Replacement goes byte by byte: the two bytes \xC3\xA9 of one UTF-8 letter become two
  // underscores.
  const Case cases[] = {
      {"434d50-appts@calvora", "434d50-appts_calvora.ics"},
      {"a/b/../c", "a_b_.._c.ics"},
      {".hidden", "_.hidden.ics"},
      {"", "_.ics"},
      {"x y\tz\xC3\xA9", "x_y_z__.ics"},
      {std::string(300, 'u'), std::string(200, 'u') + ".ics"},
  };
  for (const Case& c : cases) EXPECT_EQ(vdir.NameFor(c.uid, taken), c.name) << c.uid;
  // No such files exist on the disk; NameFor looks at the map alone.
  taken["a_b.ics"] = {};
  taken["a_b-2.ics"] = {};
  EXPECT_EQ(vdir.NameFor("a@b", taken), "a_b-3.ics");
}

TEST(VdirTest, ItemsAreListedAndWrittenWhole) {
  TempDir dir;
  Vdir vdir(dir.path(), ".ics");
  std::ofstream(dir / "a.ics") << "old";
  std::ofstream(dir / ".hidden.ics") << "x";
  std::ofstream(dir / "notes.txt") << "x";
  fs::create_directory(dir / "sub.ics");
  std::map<std::string, VdirFile> files;
  std::string why;
  ASSERT_TRUE(vdir.List(files, why)) << why;
  // Of the four entries one is left: the others fall out by the leading dot, the extension and
  // being a directory.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, "a.ics");
  EXPECT_EQ(files.begin()->second.size, 3u);

  std::vector<std::string> written;
  ASSERT_TRUE(vdir.WriteAll({{"a.ics", "new text"}, {"b.ics", "b"}}, written, why)) << why;
  EXPECT_EQ(written, (std::vector<std::string>{"a.ics", "b.ics"}));
  EXPECT_EQ(Slurp(dir / "a.ics"), "new text");
  VdirFile now;
  ASSERT_TRUE(vdir.Stat("a.ics", now));
  // The temporary file and the old item exist side by side until the rename, so their inodes must
  // differ.
  EXPECT_NE(now.inode, files["a.ics"].inode) << "renamed over, as vdirsyncer sees a change";

  // A full disk leaves the item as it was and no temporary file.
  written.clear();
  FaultReset();
  FaultShortWriteNth(1, 2);
  EXPECT_FALSE(vdir.WriteAll({{"a.ics", "never seen"}}, written, why));
  FaultReset();
  // This is DosWhy's text for kDosDiskFull, the code WriteAll sets when the byte count falls
  // short.
  EXPECT_EQ(why, "a.ics cannot be written: the disk is full");
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(Slurp(dir / "a.ics"), "new text");
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".calvdb-")) << e.path();
  }

  // What a crash left is cleaned up; other hidden files are not ours.
  std::ofstream(dir / ".calvdb-123-a.ics.tmp") << "cut";
  vdir.CleanTemporaryFiles();
  EXPECT_FALSE(fs::exists(dir / ".calvdb-123-a.ics.tmp"));
  EXPECT_TRUE(fs::exists(dir / ".hidden.ics"));
  ASSERT_TRUE(vdir.Remove("b.ics", why));
  EXPECT_TRUE(vdir.Remove("b.ics", why)) << "a file already gone is no fault";
}

}  // namespace
}  // namespace calvora::interchange
