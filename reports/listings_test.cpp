/*
 * Checks the three listings line by line on an 80 column page. Tests fill the tables, render a
 * preset request and compare both the lines and their number, so a record that slips in is
 * noticed. The title block takes the first three lines, a section name and its column heading the
 * next two, and records start at index 5.
 */
#include "reports/listings.h"

#include <gtest/gtest.h>

#include "reports/report_test_fixture.h"

namespace calvora {
namespace {

class ListingsTest : public testing::TableDirTest {};

// With empty tables, headings must still appear and nothing may follow them. The expected bodies
// leave out the title block, which differs per report.
TEST_F(ListingsTest, EmptyTablesPrintTheEmptyForms) {
  struct Case {
    ReportKind kind;
    std::vector<std::string> body;  // the lines after the title block
  };
  const std::vector<Case> cases = {
      {ReportKind::Work,
       {"--- Work Completed ---",
        "Start " + LeftField("Entry", 49) + " " + LeftField("Project", 17) + "  Time ", "",
        "--- Things Accomplished ---", LeftField("Entry", 49) + " " + LeftField("Project", 20)}},
      {ReportKind::Projects, {"--- Projects ---", LeftField(" Code", 25) + " " + LeftField("Name", 40)}},
      {ReportKind::ToDo,
       {"--- Things To Do ---", "  Date    " + LeftField("Entry", 50) + " " + LeftField("Project", 20)}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = Lines(PresetRequest(c.kind, Jan(15)));
    // Guards the step past the three title lines below.
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.end()), c.body) << ReportName(c.kind);
  }
}

// The work entries are stored out of order and must come out by start time. Of the done items, the
// two due on the 15th are listed although they were entered earlier, and the one without a due
// date is left out.
TEST_F(ListingsTest, WorkReportListsTheDayAndTheThingsDoneDueThatDay) {
  AddWork(Jan(15), At(13, 0), At(14, 45), "P", "Afternoon");
  AddWork(Jan(15), At(9, 0), At(9, 5), "P", "Morning");
  AddWork(Jan(16), At(9, 0), At(10, 0), "P", "Next day");
  AddToDo(TableId::Done, Jan(1), Jan(15), "first done", "P");
  AddToDo(TableId::Done, Jan(2), Jan(15), "second done", "Q");
  AddToDo(TableId::Done, Jan(2), NoDate, "done, never due", "Q");
  std::vector<std::string> l = Lines(PresetRequest(ReportKind::Work, Jan(15)));
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[5], "09:00 " + LeftField("Morning", 49) + " " + LeftField("P", 17) + " 00:05");
  // 13:00 to 14:45 gives the length 01:45.
  EXPECT_EQ(l[6], "13:00 " + LeftField("Afternoon", 49) + " " + LeftField("P", 17) + " 01:45");
  EXPECT_EQ(l[10], LeftField("first done", 49) + " " + LeftField("P", 20));
  EXPECT_EQ(l[11], LeftField("second done", 49) + " " + LeftField("Q", 20));
}

// 30 February is no date, so the request yields NoDate. Both stored records carry NoDate in the
// field that is compared and would match it, yet the report must keep to its 8 heading and blank
// lines.
TEST_F(ListingsTest, WorkReportOfNoDateListsNothing) {
  AddWork(NoDate, At(9, 0), At(10, 0), "P", "undated");
  AddToDo(TableId::Done, Jan(2), NoDate, "done, never due", "Q");
  ReportRequest r = PresetRequest(ReportKind::Work, Jan(15));
  r.date_text = "02/30/92";
  std::vector<std::string> l = Lines(r);
  EXPECT_EQ(l[0], std::string(24, ' ') + " Things accomplished on   /  /  " + std::string(24, ' '));
  EXPECT_EQ(l.size(), 8u);
}

// ZED is stored first but ALPHA must come first, which shows the code order. Five heading lines
// and two projects of three lines make 11.
TEST_F(ListingsTest, ProjectListingThreeLinesAProjectInCodeOrder) {
  AddProject("ZED", "Last", Jan(31), "remark", "Boss");
  AddProject("ALPHA", "First", NoDate, "", "");
  std::vector<std::string> l = Lines(PresetRequest(ReportKind::Projects, Jan(15)));
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[0].find("Project Listing as of 01/15/92"), 25u);
  EXPECT_EQ(l[5], LeftField("ALPHA", 25) + " First");
  EXPECT_EQ(l[6], "    Due:   /  /           ");
  // A project without a due date, remark or manager keeps its three lines, with an empty date and
  // padding up to the remark column.
  EXPECT_EQ(l[7], "Manager: ");
  EXPECT_EQ(l[9], "    Due: 01/31/92         remark");
  EXPECT_EQ(l[10], "Manager: Boss");
}

// As text, 01/01/20 would sort before 05/05/80, so the expected order proves sorting by real date.
// The 2020 item also shows that entries later than the working date are included.
TEST_F(ListingsTest, ToDoReportListsEveryDateOldestFirst) {
  AddToDo(TableId::Todo, DayNumberOf(1, 1, 2020), NoDate, "newest");
  AddToDo(TableId::Todo, DayNumberOf(5, 5, 1980), NoDate, "oldest", "P");
  AddToDo(TableId::Done, Jan(1), NoDate, "done is not listed");
  std::vector<std::string> l = Lines(PresetRequest(ReportKind::ToDo, Jan(15)));
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[5], "05/05/80 " + LeftField("oldest", 50) + " " + LeftField("P", 20));
  EXPECT_EQ(l[6].substr(0, 15), "01/01/20 newest");
  // 9 for the date, 50 for the entry, 1 blank and 20 for the project: empty fields are padded to
  // full width.
  EXPECT_EQ(l[6].size(), 80u);
}

}  // namespace
}  // namespace calvora
