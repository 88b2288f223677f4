// Reminders while resident: the reminder watch's two descriptors in the
// host's relay loop, and the planner's pop-up asked for when reminders fall
// due. Between reminders nothing wakes the host: the watch's timer is set
// to the next one, its directory watch fires only when a file changes.
//
// A reminder due while the user typed in the last second (into a
// full-screen program or at the shell's prompt) waits until the keyboard
// has been quiet for a second, but not past the start it reminds of. A request the kernel
// could not start (the hosted output stayed inside a sequence) is made
// again a few seconds later.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "agenda/reminder_watch.h"
#include "resident/resident_session.h"

namespace calvora {

class ResidentReminders {
 public:
  static constexpr int64_t kQuietMs = 1000;
  static constexpr int64_t kRetrySeconds = 3;

  ResidentReminders(resident::ResidentSession& session, const ReminderSettings& settings);
  ~ResidentReminders();
  ResidentReminders(const ResidentReminders&) = delete;
  ResidentReminders& operator=(const ResidentReminders&) = delete;

  // Loads the schedule and puts the descriptors in the host's loop. False
  // with the reason when the watch cannot run (no reminders then).
  bool Start(std::string* why);
  ReminderWatch& watch() { return watch_; }

 private:
  void wake(bool timer);
  void stop();

  resident::ResidentSession& session_;
  ReminderWatch watch_;
  bool watching_ = false;
};

}  // namespace calvora
