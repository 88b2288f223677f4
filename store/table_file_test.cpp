// A file's commit forces it only when something was written to it since it
// was opened or last forced.
#include <cerrno>
#include <functional>

#include "store/store_testing.h"
#include "store/table_file.h"

namespace calvora {
namespace {

using store::TableFile;

class TableFileTest : public testing::StoreTest {
 protected:
  // Runs `step` (if any), then commits; returns the forced writes it took.
  static int ForcedBy(TableFile& f, const std::function<bool(TableFile&)>& step) {
    FaultReset();
    if (step) {
      EXPECT_TRUE(step(f));
    }
    EXPECT_TRUE(f.Commit());
    return FaultCallCount(FileOp::Commit);
  }
};

TEST_F(TableFileTest, CommitForcesOnlyWhatChangedSinceTheLastOne) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  const struct Case {
    const char* what;
    std::function<bool(TableFile&)> step;
    int forced;
  } cases[] = {
      {"a new file", nullptr, 1},
      {"nothing since", nullptr, 0},
      {"a write", [&](TableFile& f) { return f.WriteAt(0, bytes, 4); }, 1},
      {"two commits, nothing between", nullptr, 0},
      {"a zero fill", [](TableFile& f) { return f.ZeroFill(4, 100); }, 1},
      {"a cut", [](TableFile& f) { return f.Truncate(2); }, 1},
      {"a read only",
       [](TableFile& f) {
         uint8_t got[2];
         return f.ReadAt(0, got, 2);
       },
       0},
      {"opened again", [](TableFile& f) { return f.Close() && f.Open(OpenMode::ReadWrite); }, 1},
  };
  TableFile f;
  f.Prepare(Path("F.DAT"));
  ASSERT_TRUE(f.Create());
  for (const Case& c : cases) EXPECT_EQ(ForcedBy(f, c.step), c.forced) << c.what;
  f.Close();
}

// A commit that failed, or a write that failed part-way, leaves the file to
// be forced by the next commit; a closed file still refuses one.
TEST_F(TableFileTest, FailuresLeaveTheFileToBeForced) {
  TableFile f;
  f.Prepare(Path("F.DAT"));
  ASSERT_TRUE(f.Create());
  ASSERT_TRUE(f.Commit());
  const uint8_t bytes[8] = {};
  ASSERT_TRUE(f.WriteAt(0, bytes, 8));
  FaultReset();
  FaultFailNth(FileOp::Commit, 1, EIO);
  EXPECT_FALSE(f.Commit());
  EXPECT_EQ(StoreError, kErrOtherDos);
  EXPECT_EQ(ForcedBy(f, nullptr), 1);
  FaultReset();
  FaultShortWriteNth(1, 3);
  EXPECT_FALSE(f.WriteAt(0, bytes, 8));
  EXPECT_EQ(ForcedBy(f, nullptr), 1);
  ASSERT_TRUE(f.Close());
  EXPECT_FALSE(f.Commit());
  EXPECT_EQ(StoreError, kErrInvalidHandle);
}

}  // namespace
}  // namespace calvora
