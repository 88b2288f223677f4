/*
 * Ties the schedule and the state file to a timer and a directory watch. OnTimer and OnChange only
 * empty their descriptor; both then go through Refresh, which compares file stamps, reads again
 * what differs and sets the timer anew. Dismiss and Snooze read the state file, change it and
 * write it back in one go. File names are relative, so the current directory must be the one with
 * the tables.
 */
#include "agenda/reminder_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "agenda/local_time.h"
#include "store/store.h"

namespace calvora {
namespace {

constexpr const char* kApptsFile = "APPTS.DAT";
constexpr const char* kTodoFile = "TODO.DAT";
constexpr int64_t kRetrySeconds = 1;

}  // namespace

ReminderWatch::ReminderWatch(const ReminderSettings& settings) : schedule_(settings) {}

ReminderWatch::~ReminderWatch() {
  if (timer_fd_ >= 0) ::close(timer_fd_);
  if (change_fd_ >= 0) ::close(change_fd_);
}

bool ReminderWatch::Start(int64_t now, std::string* why) {
  timer_fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  change_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  const bool watched =
      change_fd_ >= 0 &&
      ::inotify_add_watch(change_fd_, ".", IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB) >= 0;
  // Comes after the watch is set, so a table changed during the load still raises an event. It
  // runs even without descriptors, since Refresh needs a loaded schedule.
  Reload(now);
  if (timer_fd_ >= 0 && watched) return true;
  if (why) *why = std::string("reminders cannot watch the clock or the tables: ") + std::strerror(errno);
  return false;
}

ReminderWatch::Stamp ReminderWatch::StampOf(const char* path) {
  struct stat st {};
  // A missing file gets the default stamp, which no existing file has, so its appearing or
  // vanishing counts as a change.
  if (::stat(path, &st) != 0) return {};
  return {int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec, int64_t{st.st_size}, st.st_ino};
}

// Reads the tables (not waiting for another program's lock) and the state.
void ReminderWatch::Reload(int64_t now) {
  // Taken before the load: a table written meanwhile then differs from its stamp and is read again
  // at the next Refresh.
  const Stamp appts = StampOf(kApptsFile), todo = StampOf(kTodoFile);
  const int wait = StoreLockWait();
  StoreSetLockWait(0);
  problem_ = schedule_.Load(now);
  // The wait is a setting of the store, not of this call, so the old value is put back.
  StoreSetLockWait(wait);
  retry_ = !problem_.empty();
  // After a failed load the old stamps stay and retry_ makes the next Refresh load again.
  if (!retry_) {
    appts_ = appts;
    todo_ = todo;
  }
  ReloadState();
  Arm(now);
}

void ReminderWatch::ReloadState() {
  state_stamp_ = StampOf(kReminderStateFile);
  state_.Load(kReminderStateFile);
}

void ReminderWatch::Arm(int64_t now) {
  next_wake_ = schedule_.NextWake(now, state_);
  WakeAt(retry_ ? std::min(next_wake_, now + kRetrySeconds) : next_wake_);
}

void ReminderWatch::WakeAt(int64_t moment) {
  if (timer_fd_ < 0) return;
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(moment);
  if (moment <= 0) spec.it_value.tv_nsec = 1;  // 0 would disarm it
  ::timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

bool ReminderWatch::OnTimer(int64_t now) {
  uint64_t expirations = 0;
  (void)!::read(timer_fd_, &expirations, sizeof expirations);  // ECANCELED: the clock was set
  return Refresh(now);
}

bool ReminderWatch::OnChange(int64_t now) {
  alignas(inotify_event) char buf[4096];
  // The descriptor does not block, so the loop ends once the queue is empty. Which file an event
  // names is not looked at; the stamps decide.
  while (::read(change_fd_, buf, sizeof buf) > 0) {
  }
  return Refresh(now);
}

bool ReminderWatch::Refresh(int64_t now) {
  const bool tables_changed = !(StampOf(kApptsFile) == appts_) || !(StampOf(kTodoFile) == todo_);
  if (tables_changed || retry_ || LocalClockOf(now).day != schedule_.loaded_day()) {
    Reload(now);
  } else {
    if (!(StampOf(kReminderStateFile) == state_stamp_)) ReloadState();
    Arm(now);
  }
  return !Due(now).empty();
}

void ReminderWatch::SaveState(int64_t now) {
  if (!state_.Save(kReminderStateFile, LocalClockOf(now).day - 1)) {
    problem_ = std::string(kReminderStateFile) + " cannot be written: " + std::strerror(errno);
  }
  // Remembers the stamp of our own write, so that the event it raises does not cause another read.
  state_stamp_ = StampOf(kReminderStateFile);
  Arm(now);
}

void ReminderWatch::Dismiss(const std::vector<Reminder>& shown, int64_t now) {
  ReloadState();
  for (const Reminder& r : shown) state_.Dismiss(r.key);
  SaveState(now);
}

void ReminderWatch::Snooze(const std::vector<Reminder>& shown, int64_t now) {
  ReloadState();
  // One moment for all that were shown, so they come back together: 5 minutes from now is now +
  // 300.
  const int64_t until = now + int64_t{settings().snooze_minutes} * 60;
  for (const Reminder& r : shown) state_.Snooze(r.key, until);
  SaveState(now);
}

}  // namespace calvora
