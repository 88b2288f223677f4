#include "startup/resident_reminders.h"

#include "agenda/local_time.h"

namespace calvora {

ResidentReminders::ResidentReminders(resident::ResidentSession& session, const ReminderSettings& settings)
    : session_(session), watch_(settings) {}

ResidentReminders::~ResidentReminders() { stop(); }

bool ResidentReminders::Start(std::string* why) {
  if (!watch_.Start(NowMoment(), why)) return false;
  session_.host().watch(watch_.timer_fd(), [this] { wake(true); });
  session_.host().watch(watch_.change_fd(), [this] { wake(false); });
  watching_ = true;
  return true;
}

void ResidentReminders::stop() {
  if (!watching_) return;
  session_.host().unwatch(watch_.timer_fd());
  session_.host().unwatch(watch_.change_fd());
  watching_ = false;
}

void ResidentReminders::wake(bool timer) {
  const int64_t now = NowMoment();
  const bool due = timer ? watch_.OnTimer(now) : watch_.OnChange(now);
  if (!session_.planned()) {
    stop();  // unloaded: the planner is gone, and so are its reminders
    return;
  }
  if (!due) return;
  // Typing: wait for a quiet second, up to the start of the first one due,
  // so that keys meant for the hosted program do not land in the box (a
  // full-screen program's, or an Enter at the shell's prompt).
  const Reminder first = watch_.Due(now).front();
  const int64_t latest = first.at + int64_t{watch_.settings().lead_minutes} * 60;
  if (session_.host().msSinceInput() < kQuietMs && now < latest) {
    watch_.WakeAt(now + 1);
    return;
  }
  session_.RequestPopup(resident::PopupReason::Reminders);
  watch_.WakeAt(now + kRetrySeconds);  // again, should it not have started
}

}  // namespace calvora
