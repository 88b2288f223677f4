#include "shell/planner_table_ui.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "records/data_set.h"
#include "platform/terminal/key_codes.h"
#include "records/name_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "store/data_file.h"
#include "shell/planner_test_support.h"

namespace calvora::shell::testing {
namespace {

class PlannerTableUiTest : public PlannerAppTest {
 public:
  void SetUp() override {
    ASSERT_TRUE(StartStore(kPlannerReserve).ok());
    Start();
    ui.endProgram = [this](int code, const std::string& line) {
      ended = code;
      last_line = line;
    };
    SetTableUi(&ui);
  }
  void TearDown() override {
    SetTableUi(nullptr);
    PlannerAppTest::TearDown();
    StopStore();
  }
  PlannerTableUi ui;
  int ended = -1;
  std::string last_line;
};

TEST_F(PlannerTableUiTest, NotOpenTellsWhyAndEndsWithOne) {
  struct Case {
    uint16_t code;
    const char* says;
  };
  const Case cases[] = {
      {kErrOtherDos, "in use by another program"},
      {kErrCorrupt, "damaged"},
      {kErrPathNotFound, "the directory does not exist"},
  };
  for (const Case& c : cases) {
    const std::string text = PlannerTableUi::NotOpenText(kNotOpenText, StoreStatus(c.code));
    EXPECT_EQ(text.rfind("Requested file is not open\r", 0), 0u) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
  EXPECT_EQ(PlannerTableUi::NotOpenText(kNotOpenText, StoreStatus()), "Requested file is not open");
  bool seen = false;
  ExpectOnScreenThen("in use by another program", &seen);
  ui.TableNotOpen(kNotOpenText, StoreStatus(kErrOtherDos));
  EXPECT_TRUE(seen);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(last_line, "calvora: the table cannot be opened: it is in use by another program");
}

// A frame on a table that cannot open: the box names the table, the
// program ends with 1, and the line for the restored terminal names it too.
TEST_F(PlannerTableUiTest, AFrameThatCannotOpenNamesItsTable) {
  std::filesystem::create_directory("TODO.DAT");
  bool seen = false;
  ExpectOnScreenThen("TODO", &seen);
  {
    TableFrame frame(TableId::Todo);
    EXPECT_FALSE(frame.ok());
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(last_line.rfind("calvora: TODO: the table cannot be opened: ", 0), 0u) << last_line;
}

// A table another program holds: the notice shows at once, Esc gives up,
// and the table is not open (in use by another program).
TEST_F(PlannerTableUiTest, AWaitForALockShowsAtOnceAndEscGivesUp) {
  { TableFrame made(TableId::Todo); }
  int fd = ::open("TODO.DAT", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  StoreSetLockWait(60000);
  bool seen = false;
  ExpectOnScreenThen("waiting for TODO (in use by another program)", &seen);
  screen.pushKey(kbEsc);
  const auto began = std::chrono::steady_clock::now();
  {
    TableFrame frame(TableId::Todo);
    EXPECT_FALSE(frame.ok());
  }
  const auto waited = std::chrono::steady_clock::now() - began;
  StoreSetLockWait(10000);
  ::close(fd);
  EXPECT_TRUE(seen);
  EXPECT_LT(waited, std::chrono::seconds(30)) << "Esc did not give up";
  EXPECT_EQ(ended, 1);
  EXPECT_NE(last_line.find("TODO: the table cannot be opened: it is in use by another program"),
            std::string::npos)
      << last_line;
  app->flush();
  EXPECT_FALSE(screen.find("waiting for TODO"));
}

// A data file whose header gives another record length opens, but it is not
// the table's: it is said in a box naming the table and calvdb, and the
// program ends, as for a table that cannot open (it showed an empty list).
TEST_F(PlannerTableUiTest, AnotherRecordLengthIsSaidNotShownAsEmpty) {
  { TableFrame made(TableId::Todo); }
  {
    std::fstream f("TODO.DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(store::kDataRecordLength);
    const uint8_t length[4] = {0x2c, 0x01, 0, 0};  // 300
    f.write(reinterpret_cast<const char*>(length), 4);
  }
  bool named = false, calvdb = false;
  screen.pushCall([&] {
    named = screen.find("TODO");
    calvdb = screen.find("calvdb check");
  });
  {
    TableFrame frame(TableId::Todo);
    EXPECT_FALSE(frame.ok());
    EXPECT_EQ(frame.status().code(), kErrTableShape);
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(calvdb);
  EXPECT_EQ(ended, 1);
  EXPECT_NE(last_line.find("TODO: the table cannot be opened: its data file's header gives another record length"),
            std::string::npos)
      << last_line;
}

// A rebuild that drops records with a duplicate key says how many and where.
TEST_F(PlannerTableUiTest, ARebuildThatDropsRecordsSaysHowManyAndWhere) {
  {
    TableFrame f(TableId::Names);
    ASSERT_TRUE(f.ok());
    for (const char* stamp : {"CMPdup1", "CMPdup2"}) {
      NameRecord r = NameRecord::Blank(stamp);
      uint32_t n = 0;
      ASSERT_TRUE(InsertWithKeys(f.handle(), TableId::Names, r.bytes(), n).ok());
    }
  }
  {
    // Record 2 takes record 1's stamp; the index goes, so the next use rebuilds.
    std::fstream f("NAMES.DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(2 * NameRecord::kLength + 4 + 7);
    f.put('1');
  }
  std::filesystem::remove("NAMES.IX");
  bool said = false;
  screen.pushKey(kbEnter);  // the rebuild warning
  std::string shown;
  screen.pushCall([&] {
    app->flush();
    for (int y = 0; y < screen.height(); ++y) shown += screen.row(y) + "\n";
    said = shown.find("dropped 1") != std::string::npos && shown.find("NAMES.MSG") != std::string::npos;
  });
  screen.pushKey(kbEnter);
  {
    TableFrame frame(TableId::Names);
    EXPECT_TRUE(frame.ok());
  }
  EXPECT_TRUE(said) << shown;
  EXPECT_EQ(ended, -1);
  EXPECT_EQ(PlannerTableUi::DroppedText("NAMES", 2, "NAMES.MSG"),
            "The rebuild of NAMES dropped 2 records with a duplicate key.\rThey are written in NAMES.MSG.");
}

TEST(PlannerTableUiText, WaitingNamesTheTable) {
  EXPECT_EQ(PlannerTableUi::WaitingText("NAMES"), "waiting for NAMES (in use by another program)  Esc gives up");
}

TEST_F(PlannerTableUiTest, RebuildWarningIsShownAndReturns) {
  bool seen = false;
  ExpectOnScreenThen("Will Rebuild index file for", &seen);
  ui.RebuildWarning(RebuildWarningText("TODO"));
  EXPECT_TRUE(seen);
  EXPECT_EQ(ended, -1);
}

}  // namespace
}  // namespace calvora::shell::testing
