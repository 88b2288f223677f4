// The planner's records end to end: a working day entered through the
// appointment windows, the to-do, work-log and expenses windows of the built
// calvora in a pseudo-terminal, then every report printed to a file from its
// dialog and compared byte for byte with what calvdb report prints for the
// same tables and parameters. calvdb check finds nothing after each session.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/planner_e2e_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Today as the planner's date view starts: "mm/dd/yy".
std::string Today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m/%d/%y", &tm);
  return buf;
}

constexpr const char* kShade = "\u2593\u2593";  // two characters 178

class PlannerRecordsE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, "calvora");
    planner_ = path;
    calvdb_ = ProgramPath("calvdb");
    if (calvdb_.empty()) GTEST_SKIP() << "calvdb is not built";
    ASSERT_NO_FATAL_FAILURE(Start());
  }
  void TearDown() override {
    if (s && s->running()) {
      s->press("Alt+X");
      s->waitExit();
    }
    if (!planner_.empty() && !calvdb_.empty()) ExpectTablesSound();
  }
  void Start() {
    SessionOptions o;
    o.cwd = data.path();
    o.env.push_back("NO_COLOR=1");
    std::string error;
    s = std::make_unique<PtySession>();
    ASSERT_TRUE(s->start(planner_, {"/X"}, o, &error)) << error;
    ASSERT_TRUE(s->waitForText("Version")) << s->text();
    ASSERT_TRUE(s->press("Enter"));
    ASSERT_TRUE(s->waitForNoText("Version")) << s->text();
  }
  void ExpectTablesSound() {
    CommandRun r = RunIn(data.path(), "'" + calvdb_ + "' check");
    if (r.code == 0) return;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.find("not created yet") != std::string::npos ||
                  line.find("no tables in this directory") != std::string::npos)
          << line;
    }
  }
  void Press(const char* key) { ASSERT_TRUE(s->press(key)) << key; }
  // Waits for the text, then for the screen to settle, so that keys typed
  // next reach what shows it.
  bool Shows(const std::string& text) { return s->waitForText(text) && s->waitStable(); }
  void WaitGone(const std::string& text) { ASSERT_TRUE(s->waitForNoText(text)) << s->text(); }
  // Tab to the next field, whose text the typing replaces.
  void Next(const std::string& text = "") {
    Press("Tab");
    if (!text.empty()) s->type(text);
  }
  void Ok(const char* title) {
    ASSERT_TRUE(s->waitStable());
    Press("Alt+O");
    WaitGone(std::string(" ") + title + " ");
  }
  // An appointment through the open editor (focus on its date).
  void EnterAppointment(const char* start, const char* end, const char* with, const char* topic) {
    ASSERT_TRUE(Shows(" Appointment ")) << s->text();
    Next(start);
    Next(end);
    Next();  // project
    Next(with);
    Next(topic);
    Ok("Appointment");
  }
  // Focuses slot n (0 is the day's first) of the day window in front.
  void ToSlot(int n) {
    Press("Home");
    for (int i = 0; i < n; ++i) Press("Down");
    ASSERT_TRUE(s->waitStable());
  }
  int RowOf(const std::string& text) const {
    for (int y = 0; y < 25; ++y) {
      if (s->row(y).find(text) != std::string::npos) return y;
    }
    return -1;
  }

  TempDir data;
  std::unique_ptr<PtySession> s;
  std::string planner_;
  std::string calvdb_;
};

TEST_F(PlannerRecordsE2e, AppointmentsThroughBothWindows) {
  Press("F3");
  ASSERT_TRUE(Shows(" Day ")) << s->text();
  // Add from the day window: the list window's editor opens.
  Press("Ins");
  EnterAppointment("09:00 am", "10:30 am", "Road Runner", "Budget meeting");
  ASSERT_TRUE(Shows(std::string("09:00 am ") + kShade + " Budget")) << s->text();
  ASSERT_TRUE(Shows("09:00 am Budget")) << s->text();  // the list window's line
  EXPECT_NE(s->text().find(std::string("09:45 am ") + kShade), std::string::npos) << s->text();
  // Add from the list window (F6 brings it forward).
  Press("F6");
  ASSERT_TRUE(s->waitStable());
  Press("Ins");
  EnterAppointment("08:30 am", "09:30 am", "Coyote", "Overlapping call");
  ASSERT_TRUE(Shows("08:30 am Overlapping")) << s->text();
  // The later appointment in the list (9:00, after 8:30) owns 9:15.
  ASSERT_TRUE(Shows(std::string("08:30 am ") + kShade + " Overlapp")) << s->text();
  EXPECT_NE(s->text().find(std::string("09:00 am ") + kShade + " Budget"), std::string::npos);
  // Edit from the day window: the slot of 9:15 is covered by the meeting.
  Press("F6");
  ASSERT_NO_FATAL_FAILURE(ToSlot(13));
  Press("Enter");
  ASSERT_TRUE(Shows(" Appointment ")) << s->text();
  Next();
  Next();
  Next();
  Next();
  Next("Quarterly budget");
  Ok("Appointment");
  ASSERT_TRUE(Shows(std::string("09:00 am ") + kShade + " Quarterly")) << s->text();
  ASSERT_TRUE(Shows("09:00 am Quarterly")) << s->text();
  // Delete it from the day window; the list window reads its day again.
  ASSERT_NO_FATAL_FAILURE(ToSlot(15));
  Press("Del");
  ASSERT_TRUE(Shows("Delete:")) << s->text();
  Press("Alt+Y");
  WaitGone("Quarterly");
  EXPECT_NE(s->text().find("08:30 am Overlapping"), std::string::npos) << s->text();
  Press("Alt+X");
  auto ended = s->waitExit();
  ASSERT_TRUE(ended.has_value());
  EXPECT_TRUE(ended->exited());
  EXPECT_EQ(ended->code, 0);
  CommandRun dump = RunIn(data.path(), "'" + calvdb_ + "' check");
  EXPECT_EQ(dump.code, 0) << dump.out;
}

// The day of records the report test prints.
class PlannerReportsE2e : public PlannerRecordsE2e {
 protected:
  void EnterDay() {
    Press("F3");
    ASSERT_TRUE(Shows(" Day ")) << s->text();
    Press("Ins");
    EnterAppointment("09:00 am", "10:00 am", "Road Runner", "Launch review");
    Press("Alt+F3");
    Press("Alt+F3");
    ASSERT_TRUE(s->waitStable());
    // Things to do: two open, one marked done and undone and done again.
    Press("F2");
    ASSERT_TRUE(Shows(" Things To Do ")) << s->text();
    for (const char* item : {"Order fuses", "Paint tunnel"}) {
      Press("Ins");
      ASSERT_TRUE(Shows(" To Do Item ")) << s->text();
      s->type(item);
      Next(Today().c_str());  // due today
      Ok("To Do Item");
      ASSERT_TRUE(Shows(item)) << s->text();
    }
    for (int round = 0; round < 3; ++round) {
      // Paint tunnel was added last at the focused line: it is on top.
      Press("Home");
      Press("Enter");
      ASSERT_TRUE(Shows(" To Do Item ")) << s->text();
      Press("Tab");
      Press("Tab");
      Press("Tab");
      Press(round == 1 ? "Down" : "Up");  // Yes is above No
      Ok("To Do Item");
    }
    Press("Alt+F3");
    // Work entered out of order.
    Press("F4");
    ASSERT_TRUE(Shows(" Work Log ")) << s->text();
    struct Work {
      const char *task, *from, *to;
    };
    for (const Work& w : {Work{"Write report", "02:00 pm", "03:30 pm"}, Work{"Email", "08:00 am", "09:15 am"},
                          Work{"Review", "11:00 am", "12:00 pm"}}) {
      Press("Ins");
      ASSERT_TRUE(Shows(" Work Record ")) << s->text();
      Next(w.task);
      Next(w.from);
      Next(w.to);
      Ok("Work Record");
      ASSERT_TRUE(Shows(w.task)) << s->text();
    }
    Press("Alt+F3");
    Press("F4");
    ASSERT_TRUE(Shows(" Work Log ")) << s->text();
    int email = RowOf("Email"), review = RowOf("Review"), report = RowOf("Write report");
    EXPECT_LT(email, review) << s->text();
    EXPECT_LT(review, report) << s->text();
    Press("Alt+F3");
    // Expenses in several categories.
    Press("F7");
    ASSERT_TRUE(Shows(" Expenses ")) << s->text();
    struct Expense {
      const char *amount, *note;
      int downs;  // from Unknown
    };
    for (const Expense& e : {Expense{"12.50", "Lunch", 5}, Expense{"100", "Flight", 2},
                             Expense{"7.25", "Taxi", 3}, Expense{"3", "Stamps", 1}}) {
      Press("Ins");
      ASSERT_TRUE(Shows(" Expense ")) << s->text();
      Next(e.amount);
      Next(e.note);
      Next();  // project
      Next();  // type
      for (int i = 0; i < e.downs; ++i) Press("Down");
      Ok("Expense");
      ASSERT_TRUE(Shows(e.note)) << s->text();
    }
    Press("Alt+F3");
    ASSERT_TRUE(s->waitStable());
  }
};

TEST_F(PlannerReportsE2e, EveryReportFromItsDialogMatchesCalvdb) {
  ASSERT_NO_FATAL_FAILURE(EnterDay());
  ExpectTablesSound();
  ASSERT_NO_FATAL_FAILURE(PrintEveryReportAsCalvdbDoes(*s, data.path(), calvdb_, Today()));
  std::string daily = FileText(data / "daily.txt");
  // Paint tunnel, marked done, undone and done again, is due today: it is
  // among the things completed, Order fuses among the open ones.
  size_t completed = daily.find("--- Tasks Completed Today ---");
  ASSERT_NE(completed, std::string::npos);
  EXPECT_NE(daily.find("Paint tunnel", completed), std::string::npos);
  EXPECT_LT(daily.find("Order fuses"), daily.find("--- Appointments ---"));
  EXPECT_EQ(daily.find("Paint tunnel"), daily.find("Paint tunnel", completed));
  for (const char* seen : {"Launch review", "Order fuses", "Paint tunnel", "Write report", "Meals", "Airfare",
                           "Travel", "Miscellaneous"}) {
    EXPECT_NE(daily.find(seen), std::string::npos) << seen;
  }
  ExpectTablesSound();
  Press("Alt+X");
  auto ended = s->waitExit();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->code, 0);
}

TEST_F(PlannerReportsE2e, AnUnopenableDestinationIsToldAndCancelPrintsNothing) {
  Press("Alt+P");
  ASSERT_TRUE(s->waitStable());
  Press("o");
  ASSERT_TRUE(Shows("Things To Do")) << s->text();
  s->type("no-such-dir/todo.txt");
  Press("Enter");
  ASSERT_TRUE(Shows("no-such-dir/todo.txt")) << s->text();
  ASSERT_TRUE(Shows("Error")) << s->text();
  Press("Enter");
  WaitGone("Error");
  Press("Alt+P");
  ASSERT_TRUE(s->waitStable());
  Press("d");
  ASSERT_TRUE(Shows("Daily Summary")) << s->text();
  s->type("cancelled.txt");
  Press("Esc");
  WaitGone("Daily Summary");
  EXPECT_FALSE(fs::exists(data / "cancelled.txt"));
  EXPECT_FALSE(fs::exists(data / "no-such-dir"));
}

}  // namespace
}  // namespace calvora::e2e
