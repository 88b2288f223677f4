/*
 * Checks the reminder box at two levels: its text, size and command mapping on reminders built by
 * hand, and its behaviour inside a running planner with real tables, a ReminderWatch and its state
 * file. In the planner tests the input is scripted: keys and calls are queued first, because
 * showDueReminders returns only after the box has ended. A queued call looks at the screen while
 * the box is up, and the key queued after it closes the box. The state file then shows what was
 * recorded.
 */
#include "shell/reminder_box.h"

#include <gtest/gtest.h>

#include <fstream>

#include "agenda/local_time.h"
#include "agenda/reminder_watch.h"
#include "platform/terminal/key_codes.h"
#include "agenda/agenda_format.h"
#include "records/appt_record.h"
#include "records/record_dump.h"
#include "records/todo_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "shell/planner_test_support.h"
#include "shell/working_date.h"
#include "store/store.h"
#include "tui/button.h"
#include "tui/message_box.h"
#include "tui/static_text.h"

namespace calvora::shell::testing {
namespace {

// Leaves the entry's kind at its default; a test that needs a thing to do sets the kind
// afterwards.
Reminder Of(DayNumber day, DaySeconds start, DaySeconds end, std::string topic, std::string location = "",
            std::string with = "") {
  Reminder r;
  r.entry.date = day;
  r.entry.start = start;
  r.entry.end = end;
  r.entry.topic = std::move(topic);
  r.entry.location = std::move(location);
  r.entry.with = std::move(with);
  return r;
}

// The arguments are day, month, year: 4 January 2027, a Monday.
const DayNumber kMon = DayNumberOf(4, 1, 2027);

TEST(ReminderBoxTest, LinesOfAReminder) {
  EXPECT_EQ(ReminderLines(Of(kMon, SecondsOf(9, 0, 0), SecondsOf(10, 0, 0), "Budget review", "Room 4", "Kim")),
            (std::vector<std::string>{"Monday 01/04/27  09:00-10:00", "Budget review", "at Room 4, with Kim"}));
  // The end lies before the start, and Of sets nothing else that could mark the entry as ending
  // the next day. Without a location the last line starts with "with", not with a comma.
  EXPECT_EQ(ReminderLines(Of(kMon, SecondsOf(23, 30, 0), SecondsOf(0, 30, 0), "", "", "Kim")),
            (std::vector<std::string>{"Monday 01/04/27  23:30-00:30 (next day)", "(no topic)", "with Kim"}));
  Reminder todo = Of(kMon, NoTime, NoTime, "Pay the rent");
  todo.entry.kind = AgendaEntry::Kind::ToDo;
  EXPECT_EQ(ReminderLines(todo), (std::vector<std::string>{"Due Monday 01/04/27", "Pay the rent"}));
  EXPECT_EQ(ChoiceOf(tui::cmOK), ReminderChoice::Dismiss);
  EXPECT_EQ(ChoiceOf(tui::cmCancel), ReminderChoice::Dismiss);  // Esc
  EXPECT_EQ(ChoiceOf(tui::cmYes), ReminderChoice::Snooze);
  EXPECT_EQ(ChoiceOf(tui::cmNo), ReminderChoice::Open);
}

// As many as fit, the rest counted; on a narrow screen the box and its
// buttons stay inside it.
TEST(ReminderBoxTest, FitsTheScreen) {
  std::vector<Reminder> six;
  // Each makes three lines (heading, topic, "at Room"), so the first takes 3 rows and each later
  // one 4 with its blank line.
  for (int i = 0; i < 6; ++i) six.push_back(Of(kMon, SecondsOf(9, i, 0), SecondsOf(10, 0, 0), "Meeting " + std::to_string(i), "Room"));
  struct Case {
    int cols, rows;
    size_t listed;
  };
  // 40 rows allow 31 text lines and all six need 3 + 5 * 4 = 23. 14 and 16 rows allow 5 and 7,
  // both short of the 3 + 4 + 2 = 9 that a second reminder with the count line needs.
  for (const Case c : {Case{80, 40, 6}, Case{80, 25, 3}, Case{40, 14, 1}, Case{100, 16, 1}}) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    std::unique_ptr<tui::Dialog> d = MakeReminderBox(six, 5, c.cols, c.rows);
    EXPECT_LE(d->size.x, c.cols);
    EXPECT_LE(d->size.y, c.rows);
    EXPECT_EQ(d->title, "Reminders");
    std::string text;
    int buttons = 0;
    for (tui::View* v : d->subviews()) {
      EXPECT_LE(v->getBounds().b.x, d->size.x) << "inside the box";
      if (auto* t = dynamic_cast<tui::StaticText*>(v)) text = t->text;
      if (dynamic_cast<tui::Button*>(v)) ++buttons;
    }
    EXPECT_EQ(buttons, 3);
    for (size_t i = 0; i < 6; ++i) {
      // The comparison works both ways: a listed reminder must be in the text and an unlisted one
      // must not.
      EXPECT_EQ(text.find("Meeting " + std::to_string(i)) != std::string::npos, i < c.listed) << text;
    }
    if (c.listed < 6) { EXPECT_NE(text.find("and " + std::to_string(6 - c.listed) + " more"), std::string::npos) << text; }
  }
  EXPECT_EQ(MakeReminderBox({six[0]}, 5, 80, 25)->title, "Reminder");
}

// The planner with reminders: the box over the desktop, what each button
// does, and no box while a dialog is in front.
class ReminderAppTest : public PlannerAppTest {
 protected:
  // The order matters: the store is up before records are added, the records exist before the
  // watch starts, and the planner gets the watch last.
  void SetUp() override {
    ASSERT_TRUE(StartStore(kPlannerReserve).ok());
    now_ = LocalClockOf(NowMoment());
    // Keeps both appointments inside today: the earliest time used is a minute back and the latest
    // an hour ahead. The lower bound also keeps now past the day_start of 120 seconds that a later
    // test sets.
    if (now_.seconds < 120 || now_.seconds > 86400 - 7200) GTEST_SKIP() << "too near midnight";
    // One began a minute ago and the other begins in a minute, so both are due together.
    Appt(now_.seconds - 60, now_.seconds + 3600, "Budget review", "Room 4");
    Appt(now_.seconds + 60, now_.seconds + 1800, "Call Kim", "");
    settings_.bell = false;
    watch_ = std::make_unique<ReminderWatch>(settings_);
    watch_->Start(NowMoment(), nullptr);
    screen.setCloseWhenEmpty(false);  // a closed screen would leave them unseen
    Start();
    app->setReminders(watch_.get());
  }
  // Runs after a skipped SetUp too, when there is no app yet. The app holds a bare pointer to the
  // watch, so it is cleared before the watch is destroyed.
  void TearDown() override {
    if (app) app->setReminders(nullptr);
    PlannerAppTest::TearDown();
    watch_.reset();
    StopStore();
  }
  void Appt(DaySeconds start, DaySeconds end, const std::string& topic, const std::string& location) {
    TableFrame f(TableId::Appts);
    ASSERT_TRUE(f.ok());
    // made_ gives each record its own stamp: 00:00:01 for the first appointment, 00:00:02 for the
    // second. The state file written in the thing-to-do test relies on these two.
    ApptRecord r = ApptRecord::Blank("CMP" + DateSortKey(now_.day) + TimeSortKey(++made_));
    r.SetDate(now_.day);
    r.SetStartTime(start);
    r.SetEndTime(end);
    r.SetTopic(topic);
    r.SetLocation(location);
    uint32_t no = 0;
    ASSERT_TRUE(InsertWithKeys(f.handle(), TableId::Appts, r.bytes(), no).ok());
  }
  // The whole state file as text; empty when the file does not exist.
  std::string State() {
    std::ifstream in(kReminderStateFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  LocalClock now_;
  int made_ = 0;
  ReminderSettings settings_;
  std::unique_ptr<ReminderWatch> watch_;
};

TEST_F(ReminderAppTest, SeveralInOneBoxAndEscDismissesThemForGood) {
  bool seen = false;
  std::string shown;
  screen.pushCall([&] {
    seen = screen.find("Reminders") && screen.find("Budget review") && screen.find("at Room 4") &&
           screen.find("Call Kim") && screen.find("Dismiss") && screen.find("Snooze 5 min") && screen.find("Open");
  });
  screen.pushKey(kbEsc);
  EXPECT_EQ(app->showDueReminders(), ReminderChoice::Dismiss);
  EXPECT_TRUE(seen);
  const std::string state = State();
  // One line for each of the two reminders.
  EXPECT_EQ(std::count(state.begin(), state.end(), '\n'), 2) << state;
  EXPECT_EQ(State().rfind("D A ", 0), 0u) << State();
  EXPECT_FALSE(app->showDueReminders());  // nothing due any more
  app->flush();
  EXPECT_FALSE(screen.find("Reminders"));
}

TEST_F(ReminderAppTest, SnoozePutsThemOffAndOpenShowsTheirDay) {
  // Far from today, so that the later check on WorkingDate() can pass only if Open moved it.
  SetWorkingDate(now_.day - 30);
  screen.pushKey(kbAltS);
  EXPECT_EQ(app->showDueReminders(), ReminderChoice::Snooze);
  EXPECT_TRUE(watch_->Due(NowMoment()).empty());
  EXPECT_EQ(watch_->next_wake(), NowMoment() + 5 * 60);
  EXPECT_EQ(watch_->Due(NowMoment() + 5 * 60).size(), 2u);  // back after the snooze
  EXPECT_EQ(State().rfind("S ", 0), 0u) << State();
  // Open: dismissed, the working date their day, the appointment windows up.
  ReminderState snoozed;
  snoozed.Load(kReminderStateFile);
  // Emptying the state file and refreshing makes the watch forget the snooze, so the same two
  // reminders are due again without a wait of five minutes.
  std::ofstream(kReminderStateFile, std::ios::trunc).close();
  watch_->Refresh(NowMoment());
  screen.pushKey(kbAltO);
  EXPECT_EQ(app->showDueReminders(), ReminderChoice::Open);
  EXPECT_EQ(WorkingDate(), now_.day);
  ASSERT_FALSE(Windows().empty());
  EXPECT_EQ(Windows().front()->title, kTimeWindowKey);
  EXPECT_EQ(State().rfind("D ", 0), 0u) << State();
}

TEST_F(ReminderAppTest, OpenOnAThingToDoShowsTheThingsToDo) {
  {
    // The block closes the table again before the watch and the planner run.
    TableFrame f(TableId::Todo);
    ASSERT_TRUE(f.ok());
    TodoRecord r = TodoRecord::Blank("CMP" + DateSortKey(now_.day) + TimeSortKey(1));
    r.SetDueDate(now_.day);
    r.SetItem("Pay the rent");
    uint32_t no = 0;
    ASSERT_TRUE(InsertWithKeys(f.handle(), TableId::Todo, r.bytes(), no).ok());
  }
  // Marks both appointments from SetUp as dismissed, by day, start and stamp, which leaves the
  // thing to do as the only reminder. It is written before the new watch starts.
  std::ofstream(kReminderStateFile) << "D A " << IsoDate(now_.day) << " " << ClockText(now_.seconds - 60) << " "
                                    << DumpStamp("CMP" + DateSortKey(now_.day) + TimeSortKey(1)) << "\n"
                                    << "D A " << IsoDate(now_.day) << " " << ClockText(now_.seconds + 60) << " "
                                    << DumpStamp("CMP" + DateSortKey(now_.day) + TimeSortKey(2)) << "\n";
  ReminderSettings at_midnight = settings_;
  at_midnight.day_start = 120;  // after the record was made (00:00:01)
  ReminderWatch watch(at_midnight);
  watch.Start(NowMoment(), nullptr);
  app->setReminders(&watch);
  bool seen = false;
  screen.pushCall([&] { seen = screen.find("Due ") && screen.find("Pay the rent") && !screen.find("Budget"); });
  screen.pushKey(kbAltO);
  EXPECT_EQ(app->showDueReminders(), ReminderChoice::Open);
  EXPECT_TRUE(seen);
  ASSERT_FALSE(Windows().empty());
  EXPECT_EQ(Windows().front()->title, kToDoWindowKey);
  // The watch is local to this test, so the planner must let go of it before it is destroyed.
  app->setReminders(nullptr);
}

TEST_F(ReminderAppTest, IdleOpensTheBoxOnlyWhenNoDialogIsInFront) {
  // Starts as true so that the test fails if the queued call never runs.
  bool in_dialog = true;
  screen.pushCall([&] {
    app->idle();  // a message box is in front: no reminder over it
    in_dialog = screen.find("Reminder");
  });
  screen.pushKey(kbEnter);
  tui::messageBox("Something else", tui::mfInformation | tui::mfOKButton);
  EXPECT_FALSE(in_dialog);
  // No state was written, so the reminders are still waiting for the next idle call.
  EXPECT_FALSE(State().size());
  bool at_top = false;
  screen.pushCall([&] { at_top = screen.find("Reminders"); });
  screen.pushKey(kbEnter);  // Dismiss, the default
  app->idle();
  EXPECT_TRUE(at_top);
  EXPECT_EQ(State().rfind("D A ", 0), 0u) << State();
}

}  // namespace
}  // namespace calvora::shell::testing
