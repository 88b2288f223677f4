/*
 * Runs the watch against the system clock and real files, so these tests take seconds and depend
 * on the time of day. Appointments are placed a moment ahead or at the present, then the
 * descriptors are polled and passed on to OnTimer or OnChange as an event loop would do. One test
 * forks a second process to hold a table locked.
 */
#include "agenda/reminder_watch.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <sys/wait.h>

#include <chrono>
#include <ctime>

#include "agenda/agenda_fixture.h"
#include "agenda/local_time.h"

namespace calvora {
namespace {

// The watch on the real clock and the real directory: its descriptors wake
// a poll at the reminder's time and after a table changed.
class ReminderWatchTest : public AgendaFixture {
 protected:
  void SetUp() override {
    AgendaFixture::SetUp();
    // The tests place appointments up to a minute ahead and expect them on the same day.
    if (LocalClockOf(Now()).day != LocalClockOf(Now() + 120).day) GTEST_SKIP() << "too near midnight";
    // Without a lead a reminder is due at the start itself, which can be seconds away.
    settings_.lead_minutes = 0;
  }
  static int64_t Now() { return NowMoment(); }
  // False when the time runs out with nothing to read.
  static bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  }
  ReminderSettings settings_;
};

TEST_F(ReminderWatchTest, TheTimerWakesAtTheReminderAndNotBefore) {
  const LocalClock soon = LocalClockOf(Now() + 2);
  if (soon.seconds > 86400 - 3600) GTEST_SKIP() << "the hour would run past midnight";
  Appt(soon.day, soon.seconds, soon.seconds + 3600, "soon");
  ReminderWatch w(settings_);
  ASSERT_TRUE(w.Start(Now(), nullptr));
  EXPECT_EQ(w.next_wake(), MomentOf(soon.day, soon.seconds));
  EXPECT_TRUE(w.Due(Now()).empty());
  // The start is under two seconds away, so half a second shows the quiet and four are enough for
  // the wake.
  EXPECT_FALSE(Readable(w.timer_fd(), 500));
  ASSERT_TRUE(Readable(w.timer_fd(), 4000));
  EXPECT_TRUE(w.OnTimer(Now()));
  const std::vector<Reminder> due = w.Due(Now());
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].entry.topic, "soon");
  // Snoozed: the timer goes to the snooze time; dismissed: to midnight.
  const int64_t t = Now();
  w.Snooze(due, t);
  // The default snooze is 5 minutes, 300 seconds.
  EXPECT_EQ(w.next_wake(), t + 5 * 60);
  w.Dismiss(due, t);
  EXPECT_EQ(w.next_wake(), NextMidnight(t));
  EXPECT_FALSE(Readable(w.timer_fd(), 100));
}

TEST_F(ReminderWatchTest, ATableChangedByAnotherProgramIsReadAgain) {
  ReminderWatch w(settings_);
  ASSERT_TRUE(w.Start(Now(), nullptr));
  EXPECT_EQ(w.next_wake(), NextMidnight(Now()));
  while (Readable(w.change_fd(), 0)) w.OnChange(Now());
  const LocalClock later = LocalClockOf(Now() + 60);
  Appt(later.day, later.seconds, NoTime, "added");  // as an import would: the table written and closed
  ASSERT_TRUE(Readable(w.change_fd(), 2000));
  // The new appointment is a minute away: nothing is due yet, but the wake moves forward from
  // midnight.
  EXPECT_FALSE(w.OnChange(Now()));
  EXPECT_EQ(w.next_wake(), MomentOf(later.day, later.seconds));
}

TEST_F(ReminderWatchTest, ADismissedReminderStaysDismissedAfterARestart) {
  const LocalClock now = LocalClockOf(Now());
  // In the day's last hour the end would pass midnight, so it is left out.
  Appt(now.day, now.seconds, now.seconds + 3600 < 86400 ? now.seconds + 3600 : NoTime, "meeting");
  {
    ReminderWatch w(settings_);
    ASSERT_TRUE(w.Start(Now(), nullptr));
    ASSERT_EQ(w.Due(Now()).size(), 1u);
    w.Dismiss(w.Due(Now()), Now());
  }
  // A second watch shares nothing with the first but the files.
  ReminderWatch again(settings_);
  ASSERT_TRUE(again.Start(Now(), nullptr));
  EXPECT_TRUE(again.Due(Now()).empty());
  EXPECT_TRUE(Exists(kReminderStateFile));
}

TEST_F(ReminderWatchTest, ATableLockedByAnotherProgramIsTriedAgainWithoutWaiting) {
  const LocalClock now = LocalClockOf(Now());
  Appt(now.day, now.seconds, NoTime, "x");
  const pid_t holder = fork();
  if (holder == 0) {
    TableHandle h = nullptr;
    // The child leaves by _exit, so the test's own cleanup does not run twice.
    if (!StoreOpenTable(h, "APPTS", true).ok()) _exit(1);
    ::sleep(2);
    _exit(0);
  }
  ::usleep(300000);
  ReminderWatch w(settings_);
  const auto started = std::chrono::steady_clock::now();
  w.Start(Now(), nullptr);
  // The child holds the table for two seconds, so returning within 1.5 shows that the lock was not
  // waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
  EXPECT_NE(w.problem(), "");
  EXPECT_TRUE(Readable(w.timer_fd(), 2000));  // the second try
  int status = 0;
  ::waitpid(holder, &status, 0);
  // The child has ended and its lock with it, so this load succeeds.
  w.OnTimer(Now());
  EXPECT_EQ(w.problem(), "");
}

}  // namespace
}  // namespace calvora
