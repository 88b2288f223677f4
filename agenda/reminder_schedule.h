// When reminders fall due. The schedule holds the appointments with a start
// time of today and tomorrow and, with todo-due, the open things to do due
// today; it is loaded again at each local midnight and when the tables
// change.
//
// Rules (moments are seconds since the epoch, days local):
// 1. An appointment's reminder is due from its start minus `lead` minutes
//    until it ends (one without an end: the minute of its start); a thing
//    to do's from DayStartTime of its due day until that day's end.
// 2. A dismissed reminder is never due again; a snoozed one is due again
//    from its snooze time (within rule 1's span).
// 3. When a record was made plays no part (a batch's stamps run ahead of
//    the clock, one second a record).
// 4. NextWake is the first moment after `now` at which a reminder falls
//    due, `now` itself while one is due, and never later than the next
//    local midnight (when the schedule must be loaded again).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "agenda/agenda_entry.h"
#include "agenda/reminder_state.h"
#include "config/config_file.h"

namespace calvora {

struct ReminderSettings {
  bool enabled = true;
  int lead_minutes = 10;
  int snooze_minutes = 5;
  bool bell = true;
  bool todo_due = true;
  DaySeconds day_start = 21600;

  // From the [reminders] section, and DayStartTime of the configuration block.
  static ReminderSettings From(const ConfigFile& file, DaySeconds day_start);
};

struct Reminder {
  AgendaEntry entry;
  std::string key;    // ReminderState::KeyOf
  int64_t at = 0;     // first due
  int64_t until = 0;  // no longer due from here
};

class ReminderSchedule {
 public:
  explicit ReminderSchedule(const ReminderSettings& settings) : settings_(settings) {}

  // Takes the entries of `today` and tomorrow (others are left out).
  void SetEntries(const std::vector<AgendaEntry>& entries, DayNumber today);
  // Reads them from the tables in the current directory. Returns "" or why.
  std::string Load(int64_t now);
  DayNumber loaded_day() const { return day_; }
  const ReminderSettings& settings() const { return settings_; }

  // The reminders due at `now`, by their due moment.
  std::vector<Reminder> Due(int64_t now, const ReminderState& state) const;
  int64_t NextWake(int64_t now, const ReminderState& state) const;

 private:
  // When `r` is next due at or after `now` (then `now` when it is due);
  // 0 when never again.
  static int64_t DueFrom(const Reminder& r, int64_t now, const ReminderState& state);

  ReminderSettings settings_;
  DayNumber day_ = NoDate;
  std::vector<Reminder> reminders_;
};

}  // namespace calvora
