/*
 * Checks the box texts and how the program ends, with the application running on a headless
 * screen. The fixture registers its own ui and replaces the exit with a recorder, so the test
 * process survives a table that is not open.
 */
#include "shell/planner_table_ui.h"

#include <gtest/gtest.h>

#include "records/data_set.h"
#include "shell/planner_test_support.h"

namespace calvora::shell::testing {
namespace {

class PlannerTableUiTest : public PlannerAppTest {
 public:
  void SetUp() override {
    Start();
    ui.endProgram = [this](int code) { ended = code; };
    SetTableUi(&ui);
  }
  void TearDown() override {
    // Unregistered first, so the registered pointer does not outlive ui, a member of this fixture.
    SetTableUi(nullptr);
    PlannerAppTest::TearDown();
  }
  PlannerTableUi ui;
  int ended = -1;
};

TEST_F(PlannerTableUiTest, NotOpenTellsWhyAndEndsWithZero) {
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
    // Searching backwards from position 0 can match only there, making this a prefix check.
    EXPECT_EQ(text.rfind("Requested file is not open\r", 0), 0u) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
  EXPECT_EQ(PlannerTableUi::NotOpenText(kNotOpenText, StoreStatus()), "Requested file is not open");
  bool seen = false;
  // Queued before the call, because the script step has to look at the screen while the box is
  // still up.
  ExpectOnScreenThen("in use by another program", &seen);
  ui.TableNotOpen(kNotOpenText, StoreStatus(kErrOtherDos));
  EXPECT_TRUE(seen);
  EXPECT_EQ(ended, 0);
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
