/*
 * Runs the planner's start-up in a directory without tables and in one that holds a data file, and
 * checks the files created and the hint rows. Each test fills a PlannerStart, calls Start and
 * reads the headless screen; two of them then send a command to see the hint go.
 */
#include "shell/first_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "records/table_def.h"
#include "shell/commands.h"
#include "shell/planner_test_support.h"
#include "store/store.h"

namespace calvora::shell::testing {
namespace {

class FirstRunTest : public PlannerAppTest {
 public:
  // The store must be running before the planner starts, as creating the tables needs it; TearDown
  // stops it last.
  void SetUp() override { ASSERT_TRUE(StartStore(kPlannerReserve).ok()); }
  void TearDown() override {
    PlannerAppTest::TearDown();
    StopStore();
  }
};

TEST_F(FirstRunTest, CreatesTheTablesThenShowsTheHintAfterTheAboutDialog) {
  ASSERT_TRUE(IsFirstRun());
  // Each flag starts at the value that fails its check, so a probe that never ran cannot pass
  // unnoticed.
  bool aboutSeen = false, hintDuringAbout = true;
  ExpectOnScreenThen("Test planner", &aboutSeen);
  ExpectOnScreenThen("First run:", &hintDuringAbout);
  PlannerStart start;
  start.resident = false;
  start.firstRun = true;
  Start(start);
  EXPECT_TRUE(aboutSeen);
  EXPECT_FALSE(hintDuringAbout);
  // rfind with position 0 tests only the start of the row, so whatever follows the hint does not
  // matter.
  EXPECT_EQ(screen.row(24).rfind(std::string(" ") + kFirstRunHint, 0), 0u) << screen.row(24);
  for (TableId id : kAllTables) {
    const std::string name = TableName(id);
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
      EXPECT_TRUE(std::filesystem::exists(name + ext)) << name << ext;
    }
  }
  // The new data files end the first-run state, so the next start would see them.
  EXPECT_FALSE(IsFirstRun());
  // The first key takes the hint away, also one the status line has
  // already turned into its command.
  app->putEvent(tui::Event::command(cmToDoWindow));
  Pump();
  EXPECT_EQ(app->notice, nullptr);
  EXPECT_FALSE(screen.find("First run:"));
}

TEST_F(FirstRunTest, TheFirstPopupAlsoSaysHowItGoesAndComesBack) {
  PlannerStart start;
  start.resident = true;
  start.firstRun = true;
  Start(start);
  EXPECT_FALSE(screen.find("Test planner")) << "no about box in a pop-up";
  EXPECT_EQ(screen.row(24).rfind(std::string(" ") + kFirstRunHint, 0), 0u) << screen.row(24);
  EXPECT_EQ(screen.row(23).rfind(" Alt+X puts me away, Alt+Tab brings me back", 0), 0u) << screen.row(23);
  // Both go with the first key, and the desktop's row is drawn again.
  app->putEvent(tui::Event::command(cmToDoWindow));
  Pump();
  EXPECT_EQ(app->notice, nullptr);
  EXPECT_FALSE(screen.find("brings me back"));
  // The hot key is named as the configuration block has it.
  EXPECT_EQ(ResidentHint(0x0C19), "Alt+X puts me away, Ctrl+Alt+P brings me back");
}

TEST_F(FirstRunTest, AnyTableDataFileMeansNotTheFirstRunAndNothingIsCreated) {
  // The content is irrelevant because IsFirstRun asks only whether the file exists; one of the
  // seven is enough.
  std::ofstream("NAMES.DAT") << "x";
  PlannerStart start;
  start.firstRun = IsFirstRun();
  EXPECT_FALSE(start.firstRun);
  Start(start);
  // The missing file shows that a start without the first-run flag creates no appointments table.
  EXPECT_FALSE(std::filesystem::exists("APPTS.DAT"));
  EXPECT_FALSE(screen.find("First run:"));
}

}  // namespace
}  // namespace calvora::shell::testing
