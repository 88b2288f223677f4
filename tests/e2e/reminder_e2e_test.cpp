// Reminders of the resident planner end to end: the built calvora resident
// in a pseudo-terminal over less and over vim, appointments added by
// `calvdb import` while it runs, the box at the reminder's time, the hosted
// screen back cell for cell after it, Snooze, and a dismissed reminder that
// stays dismissed after a restart. Times are real: appointments are placed a
// few seconds ahead (start times keep their seconds), the lead comes from a
// configuration file of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/screen_snapshot.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// "20270104T091500": the local time of `moment`, as iCalendar writes it.
std::string IcsTime(time_t moment) {
  std::tm tm{};
  localtime_r(&moment, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
  return buf;
}

class ReminderE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
    CALVORA_E2E_PROGRAM_OR_SKIP(calvdb, "calvdb");
    planner_ = planner;
    calvdb_ = calvdb;
    ::chmod(run.path().c_str(), 0700);
    std::ofstream(data / "notes.txt") << [] {
      std::string t;
      for (int i = 1; i <= 200; ++i) t += "line " + std::to_string(i) + " of the notes\n";
      return t;
    }();
    Configure(0);
  }
  void TearDown() override {
    if (s && s->running()) s->kill(SIGKILL);
  }
  void Configure(int lead) {
    fs::create_directories(conf.path() + "/calvora");
    std::ofstream(conf / "calvora/calvora.conf") << "[reminders]\nlead = " << lead << "\nsnooze = 1\n";
  }
  void GoResident() {
    if (s && s->running()) s->kill(SIGKILL);
    SessionOptions o;
    o.cwd = data.path();
    o.env = {"SHELL=/bin/sh", "PS1=$ ", "ENV", "CALVORA_TSR", "XDG_RUNTIME_DIR=" + run.path(),
             "XDG_CONFIG_HOME=" + conf.path(), "NO_COLOR=1", "LESS", "TERM=xterm-256color"};
    StartResident(s, planner_, o);
  }
  // `calvora /X` in the data directory, past its about box to the desktop.
  void StartInForeground() {
    SessionOptions o;
    o.cwd = data.path();
    o.env = {"XDG_CONFIG_HOME=" + conf.path(), "NO_COLOR=1", "CALVORA_TSR"};
    std::string error;
    s = std::make_unique<PtySession>();
    ASSERT_TRUE(s->start(planner_, {"/X"}, o, &error)) << error;
    ASSERT_TRUE(s->waitForText("Version")) << s->text();
    ASSERT_TRUE(s->press("Enter"));
    ASSERT_TRUE(s->waitForText("Records")) << s->text();
    ASSERT_TRUE(s->waitStable());
  }
  void Shell(const std::string& line, const std::string& shows) { RunInShell(*s, line, shows); }
  // An appointment of an hour from `start`, added by calvdb import.
  void Import(time_t start, const std::string& topic) {
    const std::string file = io / (std::to_string(++imports_) + ".ics");
    std::ofstream(file) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:"
                        << imports_ << "@reminder.test\r\nDTSTART:" << IcsTime(start) << "\r\nDTEND:"
                        << IcsTime(start + 3600) << "\r\nSUMMARY:" << topic << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const CommandRun r = RunIn(data.path(), "'" + calvdb_ + "' import '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.out;
  }
  // Waits for the box showing `topic`; the milliseconds after `due` it came.
  int64_t WaitForBox(const std::string& topic, time_t due, int timeout_ms = 8000) {
    EXPECT_TRUE(s->waitForText(topic, timeout_ms)) << s->text();
    const int64_t late = NowMs() - int64_t{due} * 1000;
    EXPECT_NE(s->text().find("Reminder"), std::string::npos) << s->text();
    EXPECT_TRUE(s->waitStable());
    return late;
  }
  // True when nothing pops up until `until` (seconds since the epoch).
  bool QuietUntil(int64_t until_ms) {
    while (NowMs() < until_ms) {
      s->pump(50);
      if (s->text().find("Reminder") != std::string::npos) return false;
    }
    return true;
  }
  std::string State() {
    std::ifstream in(data / "CALVORA.RMD");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempDir data, run, conf, io;
  std::unique_ptr<PtySession> s;
  std::string planner_, calvdb_;
  int imports_ = 0;
};

TEST_F(ReminderE2e, OverLessAtItsTimeAndDismissedForGood) {
  ASSERT_NO_FATAL_FAILURE(GoResident());
  ASSERT_NO_FATAL_FAILURE(Shell(ThenSay("less notes.txt", "less ended"), "line 20 of the notes"));
  ASSERT_TRUE(s->press("Space"));
  ASSERT_TRUE(s->waitForText("line 30 of the notes")) << s->text();
  ASSERT_TRUE(s->waitStable());
  const Snapshot before = Take(*s);
  // Imported while resident: the host sees the table change.
  const time_t due = static_cast<time_t>(NowMs() / 1000 + 3);
  ASSERT_NO_FATAL_FAILURE(Import(due, "Budget review"));
  EXPECT_TRUE(QuietUntil(int64_t{due} * 1000 - 300)) << "shown before its time\n" << s->text();
  EXPECT_LE(WaitForBox("Budget review", due), 1000) << "the box comes within a second of its time";
  EXPECT_NE(s->transcript().find('\a'), std::string::npos) << "bell = yes rings with the box";
  // Dismiss (the default button): less comes back exactly.
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForNoText("Reminder")) << s->text();
  ASSERT_TRUE(s->waitStable());
  EXPECT_EQ(Difference(Take(*s), before, s->screen().width()), "") << s->text();
  EXPECT_TRUE(s->screen().altScreen());
  EXPECT_NE(State().find("D A "), std::string::npos) << State();
  // Ended and started again: the dismissed one does not come back, a new
  // one still does (alone).
  ASSERT_TRUE(s->press("q"));
  ASSERT_TRUE(s->waitForText("less ended")) << s->text();
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit());
  ASSERT_NO_FATAL_FAILURE(GoResident());
  EXPECT_TRUE(QuietUntil(NowMs() + 2000)) << s->text();
  const time_t next = static_cast<time_t>(NowMs() / 1000 + 3);
  ASSERT_NO_FATAL_FAILURE(Import(next, "Call Kim"));
  EXPECT_LE(WaitForBox("Call Kim", next), 1000);
  EXPECT_EQ(s->text().find("Budget review"), std::string::npos) << s->text();
  ASSERT_TRUE(s->press("Esc"));  // Esc dismisses too
  ASSERT_TRUE(s->waitForNoText("Reminder")) << s->text();
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit());
}

// In the alternate screen while the user types, the box waits for a quiet
// second; Snooze puts it off until its time comes again.
TEST_F(ReminderE2e, OverVimAfterAQuietKeyboardAndSnoozed) {
  Configure(1);
  ASSERT_NO_FATAL_FAILURE(GoResident());
  ASSERT_NO_FATAL_FAILURE(
      Shell(ThenSay("vim -u NONE -i NONE -N -c 'set number' notes.txt", "vim ended"), "line 1 of"));
  ASSERT_TRUE(s->press("Down"));
  ASSERT_TRUE(s->waitStable());
  const time_t due = static_cast<time_t>(NowMs() / 1000 + 3);  // the start is a minute later
  ASSERT_NO_FATAL_FAILURE(Import(due + 60, "Standup"));
  // Typing through the reminder's time and a second and a half past it.
  int64_t last_key = 0;
  while (NowMs() < int64_t{due} * 1000 + 1500) {
    ASSERT_TRUE(s->press("Right"));
    last_key = NowMs();
    s->pump(250);
    ASSERT_EQ(s->text().find("Reminder"), std::string::npos) << "shown while typing\n" << s->text();
  }
  ASSERT_TRUE(s->waitStable(150));
  const Snapshot before = Take(*s);
  ASSERT_TRUE(s->waitForText("Standup", 4000)) << s->text();
  EXPECT_GE(NowMs() - last_key, 900) << "a quiet second first";
  EXPECT_LE(NowMs() - last_key, 2500);
  ASSERT_TRUE(s->waitStable());
  // Snooze: vim comes back exactly; the state file holds the snooze time.
  ASSERT_TRUE(s->press("Alt+S"));
  ASSERT_TRUE(s->waitForNoText("Reminder")) << s->text();
  ASSERT_TRUE(s->waitStable());
  EXPECT_EQ(Difference(Take(*s), before, s->screen().width()), "") << s->text();
  const std::string state = State();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(state, m, std::regex("^S ([0-9]+) (A .*Standup.*|A .*)$",
                                                     std::regex::multiline)))
      << state;
  const int64_t until = std::stoll(m[1]);
  EXPECT_NEAR(until, NowMs() / 1000 + 60, 3);
  // The snooze is one minute; its end is brought forward in the file (as
  // another planner would write it), and the box comes back then.
  const time_t back = static_cast<time_t>(NowMs() / 1000 + 2);
  {
    std::ofstream(data / "CALVORA.RMD.new") << "S " << back << " " << m[2] << "\n";
    fs::rename(data / "CALVORA.RMD.new", data / "CALVORA.RMD");
  }
  EXPECT_TRUE(QuietUntil(int64_t{back} * 1000 - 300)) << s->text();
  EXPECT_LE(WaitForBox("Standup", back), 1000);
  ASSERT_TRUE(s->press("Esc"));
  ASSERT_TRUE(s->waitForNoText("Reminder")) << s->text();
  ASSERT_TRUE(s->waitStable());
  EXPECT_EQ(Difference(Take(*s), before, s->screen().width()), "") << s->text();
  s->type(":q!");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForText("vim ended")) << s->text();
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit());
}

// Typing at the shell's prompt when a reminder falls due: the keys reach the
// shell, none lands in the box, which comes after a quiet second.
TEST_F(ReminderE2e, TypingAtThePromptIsNotCutByTheBox) {
  Configure(1);  // it may wait up to the start, a minute after the reminder
  ASSERT_NO_FATAL_FAILURE(GoResident());
  const time_t due = static_cast<time_t>(NowMs() / 1000 + 3);
  ASSERT_NO_FATAL_FAILURE(Import(due + 60, "Lunch"));
  s->type("echo ");
  std::string typed;
  int64_t last_key = 0;
  while (NowMs() < int64_t{due} * 1000 + 1500) {
    const char c = static_cast<char>('a' + typed.size() % 26);
    s->type(std::string(1, c));
    typed += c;
    last_key = NowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    s->pump(0);
    ASSERT_EQ(s->text().find("Reminder"), std::string::npos) << "shown while typing\n" << s->text();
  }
  ASSERT_TRUE(s->waitForText("Lunch", 4000)) << s->text();
  EXPECT_GE(NowMs() - last_key, 900);
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Esc"));
  ASSERT_TRUE(s->waitForNoText("Reminder")) << s->text();
  ASSERT_TRUE(s->waitStable());
  // Every key reached the shell: the line runs as typed.
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForText("echo " + typed)) << s->text();
  ASSERT_TRUE(s->waitStable());
  bool echoed = false;
  for (int y = 0; y < s->screen().height(); ++y) echoed |= s->row(y).rfind(typed, 0) == 0;
  EXPECT_TRUE(echoed) << typed << "\n" << s->text();
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit());
}

// In the planner itself, over its desktop: `calvora /X`, and a resident
// planner popped up on the hot key.
TEST_F(ReminderE2e, InThePlannerTheBoxOpensOverItsDesktop) {
  ASSERT_NO_FATAL_FAILURE(StartInForeground());
  const time_t due = static_cast<time_t>(NowMs() / 1000 + 3);
  ASSERT_NO_FATAL_FAILURE(Import(due, "Foreground review"));
  EXPECT_TRUE(QuietUntil(int64_t{due} * 1000 - 300)) << s->text();
  EXPECT_LE(WaitForBox("Foreground review", due), 1000);
  // Open: the appointment windows of its day.
  ASSERT_TRUE(s->press("Alt+O"));
  ASSERT_TRUE(s->waitForText(" Day ")) << s->text();
  ASSERT_TRUE(s->waitForText("Foreground")) << s->text();
  EXPECT_EQ(s->text().find("Reminder"), std::string::npos) << s->text();
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitExit());

  ASSERT_NO_FATAL_FAILURE(GoResident());
  ASSERT_TRUE(s->press("Alt+Tab"));
  ASSERT_TRUE(s->waitForText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable());
  const time_t popped = static_cast<time_t>(NowMs() / 1000 + 3);
  ASSERT_NO_FATAL_FAILURE(Import(popped, "While popped up"));
  EXPECT_LE(WaitForBox("While popped up", popped), 1000);
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForNoText("Reminder")) << s->text();
  EXPECT_NE(s->text().find("Records"), std::string::npos) << "the planner stays up\n" << s->text();
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForNoText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable());
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit());
}

// A malformed line is named with its number, an unknown key is warned of,
// and the planner starts all the same with every key at its default.
TEST_F(ReminderE2e, AMalformedConfigurationFileIsNamedAndThePlannerStillStarts) {
  std::ofstream(conf / "calvora/calvora.conf") << "[reminders]\nvolume = 11\nlead: 5\n";
  ASSERT_NO_FATAL_FAILURE(StartInForeground());
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitExit());
  const std::string path = conf.path() + "/calvora/calvora.conf";
  EXPECT_NE(s->transcript().find("calvora: warning: " + path + ": line 2: unknown key \"volume\" in [reminders], ignored"),
            std::string::npos)
      << s->transcript();
  EXPECT_NE(s->transcript().find("calvora: warning: " + path +
                                 ": line 3: \"lead: 5\" is not a key = value line; the file is ignored"),
            std::string::npos)
      << s->transcript();
  const CommandRun listing = RunIn(data.path(), "XDG_CONFIG_HOME='" + conf.path() + "' '" + planner_ + "' --config");
  EXPECT_EQ(listing.code, 0);
  EXPECT_NE(listing.out.find(" (ignored: every key at its default)"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("lead     = 10         (default)"), std::string::npos) << listing.out;
}

}  // namespace
}  // namespace calvora::e2e
