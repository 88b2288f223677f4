// The reminders of a running planner: the schedule, its state file, and two
// descriptors for an event loop to wait on, so that nothing wakes the
// program between reminders.
//
// Design notes
// 1. timer_fd() is a real-time timer set to the schedule's NextWake (an
//    absolute moment, so that a suspended machine or a clock set anew wakes
//    it on time); it is cancelled by a change of the system clock, which
//    also makes it readable.
// 2. change_fd() reports files closed after writing, created, renamed or
//    removed in the tables' directory; only APPTS.DAT, TODO.DAT and
//    CALVORA.RMD count, and only when their time stamp (or size or inode)
//    differs from the one last read: then the schedule or the state is read
//    again. The records themselves are never polled.
// 3. A table another program holds locked is not waited for: the read is
//    tried again a second later (the timer is set to that).
// 4. Dismiss and Snooze write the state file at once, after reading it
//    again (another planner may have written it meanwhile).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "agenda/reminder_schedule.h"
#include "agenda/reminder_state.h"

namespace calvora {

class ReminderWatch {
 public:
  explicit ReminderWatch(const ReminderSettings& settings);
  ~ReminderWatch();
  ReminderWatch(const ReminderWatch&) = delete;
  ReminderWatch& operator=(const ReminderWatch&) = delete;

  // Opens the descriptors and loads the schedule for `now`. False with the
  // reason when the descriptors cannot be had (the reminders still work
  // through Refresh).
  bool Start(int64_t now, std::string* why);
  // Loads the schedule for `now` without descriptors, for a loop that calls
  // Refresh itself (the planner's idle).
  void Load(int64_t now) { Reload(now); }

  int timer_fd() const { return timer_fd_; }
  int change_fd() const { return change_fd_; }

  // timer_fd() was readable. True when reminders are due now.
  bool OnTimer(int64_t now);
  // change_fd() was readable. True when reminders are due now.
  bool OnChange(int64_t now);
  // Without the descriptors (the planner's own idle): reads again what
  // changed and loads the next day's schedule after midnight. True when
  // reminders are due now.
  bool Refresh(int64_t now);

  std::vector<Reminder> Due(int64_t now) const { return schedule_.Due(now, state_); }
  int64_t next_wake() const { return next_wake_; }
  const ReminderSettings& settings() const { return schedule_.settings(); }
  // The last reason the tables could not be read ("" when they could).
  const std::string& problem() const { return problem_; }

  void Dismiss(const std::vector<Reminder>& shown, int64_t now);
  void Snooze(const std::vector<Reminder>& shown, int64_t now);
  // Sets the timer to `moment` (earlier than next_wake: to try again).
  void WakeAt(int64_t moment);

 private:
  struct Stamp {
    int64_t mtime_ns = -1;
    int64_t size = -1;
    uint64_t inode = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const char* path);
  void Reload(int64_t now);
  void ReloadState();
  void Arm(int64_t now);
  void SaveState(int64_t now);

  ReminderSchedule schedule_;
  ReminderState state_;
  int timer_fd_ = -1;
  int change_fd_ = -1;
  int64_t next_wake_ = 0;
  bool retry_ = false;
  std::string problem_;
  Stamp appts_, todo_, state_stamp_;
};

}  // namespace calvora
