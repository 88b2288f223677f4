// A working week in the built calvora, through the pseudo-terminal as a
// person types it: projects and names, then three days chosen in the date
// picker with appointments, things to do, work and expenses entered,
// edited, deleted, marked done and not done; a name found by typing; the
// seven reports printed from their dialogs, each byte for byte what calvdb
// prints for the same tables; calvdb check clean at the end.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/planner_e2e_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

// Today plus `days`, as the planner's dates show: "mm/dd/yy".
std::string Day(int days) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  tm.tm_mday += days;
  tm.tm_hour = 12;
  std::mktime(&tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m/%d/%y", &tm);
  return buf;
}

std::string FileText(const fs::path& path) { return PlannerFileText(path); }

class PlannerWeekE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, "calvora");
    calvdb_ = ProgramPath("calvdb");
    if (calvdb_.empty()) GTEST_SKIP() << "calvdb is not built";
    ASSERT_NO_FATAL_FAILURE(StartPlanner(s, path, data.path()));
  }
  void TearDown() override {
    if (s && s->running()) {
      s->press("Alt+X");
      s->waitExit();
    }
  }
  void Press(const char* key) { ASSERT_TRUE(s->press(key)) << key; }
  bool Shows(const std::string& text) { return s->waitForText(text) && s->waitStable(); }
  void Gone(const std::string& text) { ASSERT_TRUE(s->waitForNoText(text)) << s->text(); }
  void Next(const std::string& text = "") {
    Press("Tab");
    if (!text.empty()) s->type(text);
  }
  // OK of the editor in front (Alt+O in a dialog waiting for its answer).
  void Ok(const std::string& title) {
    ASSERT_TRUE(s->waitStable());
    Press("Alt+O");
    Gone(" " + title + " ");
    ASSERT_TRUE(s->waitStable());
  }
  // Opens a record window by its key; `title` shows when it is in front.
  void Open(const char* key, const std::string& title) {
    Press(key);
    ASSERT_TRUE(Shows(title)) << s->text();
  }
  void Close() {
    Press("Alt+F3");
    ASSERT_TRUE(s->waitStable());
  }
  // The working date, moved on by `days` in the date picker.
  void NextDays(int days) {
    Press("Ctrl+D");
    ASSERT_TRUE(Shows("Select Date")) << s->text();
    for (int i = 0; i < days; ++i) Press("Right");
    Press("Enter");
    Press("Esc");
    Gone("Select Date");
    ASSERT_TRUE(s->waitStable());
  }
  void AddProject(const std::string& code, const std::string& name) {
    Press("Ins");
    ASSERT_TRUE(Shows(" Project ")) << s->text();
    s->type(code);
    Next(name);
    Ok("Project");
    ASSERT_TRUE(Shows(code)) << s->text();
  }
  void AddName(const std::string& name, const std::string& phone, const std::string& sort) {
    Press("Ins");
    ASSERT_TRUE(Shows("Sort name")) << s->text();
    s->type(name);
    for (int i = 0; i < 6; ++i) Press("Tab");
    s->type(phone);
    Next();
    Next(sort);
    Ok("Name");
    ASSERT_TRUE(Shows(name)) << s->text();
  }
  // In the appointment windows (the day window in front).
  void AddAppointment(const char* start, const char* end, const char* with, const char* topic) {
    Press("Ins");
    ASSERT_TRUE(Shows(" Appointment ")) << s->text();
    Next(start);
    Next(end);
    Next();  // the first project
    Next(with);
    Next(topic);
    Ok("Appointment");
    // The list window shows the start of the topic.
    ASSERT_TRUE(Shows(std::string(topic).substr(0, 9))) << s->text();
  }
  void AddToDo(const std::string& item, const std::string& due) {
    Press("Ins");
    ASSERT_TRUE(Shows(" To Do Item ")) << s->text();
    s->type(item);
    Next(due);
    Ok("To Do Item");
    ASSERT_TRUE(Shows(item)) << s->text();
  }
  void AddWork(const char* task, const char* from, const char* to) {
    Press("Ins");
    ASSERT_TRUE(Shows(" Work Record ")) << s->text();
    Next(task);
    Next(from);
    Next(to);
    Ok("Work Record");
    ASSERT_TRUE(Shows(task)) << s->text();
  }
  void AddExpense(const char* amount, const char* note, int type_downs) {
    Press("Ins");
    ASSERT_TRUE(Shows(" Expense ")) << s->text();
    Next(amount);
    Next(note);
    Next();  // project
    Next();  // type
    for (int i = 0; i < type_downs; ++i) Press("Down");
    Ok("Expense");
    ASSERT_TRUE(Shows(note)) << s->text();
  }
  // The to-do line on top: done Yes (up) or No (down), then OK.
  void MarkTopToDo(bool done) {
    Press("Home");
    Press("Enter");
    ASSERT_TRUE(Shows(" To Do Item ")) << s->text();
    Press("Tab");
    Press("Tab");
    Press("Tab");
    Press(done ? "Up" : "Down");
    Ok("To Do Item");
  }
  int RowOf(const std::string& text) const {
    for (int y = 0; y < 25; ++y) {
      if (s->row(y).find(text) != std::string::npos) return y;
    }
    return -1;
  }
  void ExpectCheckClean() {
    CommandRun r = RunIn(data.path(), "'" + calvdb_ + "' check");
    EXPECT_EQ(r.code, 0) << r.out;
  }

  TempDir data;
  std::unique_ptr<PtySession> s;
  std::string calvdb_;
};

TEST_F(PlannerWeekE2e, AWorkingWeekEndsWithSevenReportsAndSoundTables) {
  // Monday: the projects and the address book.
  ASSERT_NO_FATAL_FAILURE(Open("F8", " Projects "));
  ASSERT_NO_FATAL_FAILURE(AddProject("ACME", "Acme rockets"));
  ASSERT_NO_FATAL_FAILURE(AddProject("BETA", "Beta launch pad"));
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Open("F9", " Names "));
  ASSERT_NO_FATAL_FAILURE(AddName("Road Runner", "555-0101", "RUNNER"));
  ASSERT_NO_FATAL_FAILURE(AddName("Wile Coyote", "555-0102", "COYOTE"));
  ASSERT_NO_FATAL_FAILURE(AddName("Ann Lopez", "555-0103", "LOPEZ"));
  // Typing finds a name by its sort name and presses no button.
  s->type("lo");
  ASSERT_TRUE(s->waitStable());
  Press("Alt+E");
  ASSERT_TRUE(Shows("Sort name")) << s->text();
  EXPECT_NE(s->text().find("555-0103"), std::string::npos) << s->text();
  Press("Esc");
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_TRUE(s->waitForNoText(" Names ")) << s->text();

  ASSERT_NO_FATAL_FAILURE(Open("F3", " Day "));
  ASSERT_NO_FATAL_FAILURE(AddAppointment("09:00 am", "10:00 am", "Road Runner", "Launch review"));
  ASSERT_NO_FATAL_FAILURE(AddAppointment("13:30", "14:30", "Wile Coyote", "Budget call"));  // 24-hour
  ASSERT_TRUE(Shows("01:30 pm Budget")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Open("F2", " Things To Do "));
  ASSERT_NO_FATAL_FAILURE(AddToDo("Order fuses", Day(2)));
  ASSERT_NO_FATAL_FAILURE(AddToDo("Paint tunnel", Day(2)));
  ASSERT_NO_FATAL_FAILURE(AddToDo("Sweep the hangar", Day(2)));
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Open("F4", " Work Log "));
  ASSERT_NO_FATAL_FAILURE(AddWork("Assemble rocket", "08:00 am", "11:30 am"));
  ASSERT_NO_FATAL_FAILURE(AddWork("Test flight", "13:00", "14:45"));
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Open("F7", " Expenses "));
  ASSERT_NO_FATAL_FAILURE(AddExpense("12.50", "Lunch", 5));
  ASSERT_NO_FATAL_FAILURE(AddExpense("1,200.00", "Fuel", 3));
  ASSERT_NO_FATAL_FAILURE(Close());
  ExpectCheckClean();

  // Tuesday: entries, one edited, one deleted.
  ASSERT_NO_FATAL_FAILURE(NextDays(1));
  ASSERT_NO_FATAL_FAILURE(Open("F3", " Day "));
  ASSERT_NO_FATAL_FAILURE(AddAppointment("10:00 am", "11:00 am", "Ann Lopez", "Site visit"));
  ASSERT_NO_FATAL_FAILURE(AddAppointment("03:00 pm", "03:30 pm", "Road Runner", "Wrong slot"));
  Press("F6");  // the list window, focused on the line just added
  ASSERT_TRUE(s->waitStable());
  Press("Del");
  ASSERT_TRUE(Shows("Delete:")) << s->text();
  EXPECT_NE(s->text().find("Wrong slot"), std::string::npos) << "the question shows the whole line\n" << s->text();
  Press("Alt+Y");
  Gone("Wrong slo");
  Press("Home");
  Press("Enter");
  ASSERT_TRUE(Shows(" Appointment ")) << s->text();
  for (int i = 0; i < 5; ++i) Press("Tab");
  s->type("Site visit, canyon");
  Ok("Appointment");
  ASSERT_TRUE(Shows("10:00 am Site visit,")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Open("F4", " Work Log "));
  ASSERT_NO_FATAL_FAILURE(AddWork("Write report", "02:00 pm", "03:30 pm"));
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Open("F7", " Expenses "));
  ASSERT_NO_FATAL_FAILURE(AddExpense("7.25", "Taxi", 3));
  ASSERT_NO_FATAL_FAILURE(AddExpense("3", "Stamps", 1));
  Press("Home");
  Press("Del");
  ASSERT_TRUE(Shows("Delete:")) << s->text();
  Press("Alt+Y");
  Gone("Stamps");
  ASSERT_NO_FATAL_FAILURE(Close());

  // Wednesday: things done, one of them undone again.
  ASSERT_NO_FATAL_FAILURE(NextDays(1));
  ASSERT_NO_FATAL_FAILURE(Open("F2", " Things To Do "));
  ASSERT_NO_FATAL_FAILURE(MarkTopToDo(true));
  ASSERT_TRUE(Shows("[done]")) << s->text();
  ASSERT_NO_FATAL_FAILURE(MarkTopToDo(false));
  ASSERT_TRUE(s->waitForNoText("[done]")) << s->text();
  ASSERT_NO_FATAL_FAILURE(MarkTopToDo(true));
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Open("F2", " Things To Do "));  // read again
  // Order fuses (the first made, on top after a read) ended done.
  EXPECT_EQ(RowOf("[done]"), -1) << s->text();
  EXPECT_EQ(RowOf("Order fuses"), -1) << s->text();
  EXPECT_NE(RowOf("Paint tunnel"), -1) << s->text();
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Open("F3", " Day "));
  ASSERT_NO_FATAL_FAILURE(AddAppointment("08:00 am", "08:30 am", "Wile Coyote", "Stand-up"));
  ASSERT_NO_FATAL_FAILURE(Close());
  ASSERT_NO_FATAL_FAILURE(Close());
  ExpectCheckClean();

  // The seven reports for Wednesday, each as calvdb prints it.
  ASSERT_NO_FATAL_FAILURE(PrintEveryReportAsCalvdbDoes(*s, data.path(), calvdb_, Day(2)));
  // The week: the work of Monday and Tuesday, Wednesday's appointment.
  const std::string weekly = FileText(data.path() / fs::path("weekly.txt"));
  for (const char* seen : {"Assemble rocket", "Test flight", "Write report", "Wile Coyote", "Paint tunnel"}) {
    EXPECT_NE(weekly.find(seen), std::string::npos) << seen;
  }
  const std::string daily = FileText(data.path() / fs::path("daily.txt"));
  for (const char* seen : {"Stand-up", "Order fuses"}) EXPECT_NE(daily.find(seen), std::string::npos) << seen;
  EXPECT_EQ(daily.find("Wrong slot"), std::string::npos);
  const std::string expenses = FileText(data.path() / fs::path("expenses.txt"));
  EXPECT_NE(expenses.find("1200.00"), std::string::npos) << expenses;
  Press("Alt+X");
  auto ended = s->waitExit();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->code, 0);
  ExpectCheckClean();
}

}  // namespace
}  // namespace calvora::e2e
