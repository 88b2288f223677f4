#include "agenda/reminder_schedule.h"

#include <algorithm>

#include "agenda/agenda_reader.h"
#include "agenda/local_time.h"

namespace calvora {
ReminderSettings ReminderSettings::From(const ConfigFile& file, DaySeconds day_start) {
  ReminderSettings s;
  s.enabled = file.YesNo("reminders", "enabled");
  s.lead_minutes = file.Minutes("reminders", "lead");
  s.snooze_minutes = file.Minutes("reminders", "snooze");
  s.bell = file.YesNo("reminders", "bell");
  s.todo_due = file.YesNo("reminders", "todo-due");
  s.day_start = day_start >= 0 && day_start < 86400 ? day_start : 0;
  return s;
}

void ReminderSchedule::SetEntries(const std::vector<AgendaEntry>& entries, DayNumber today) {
  day_ = today;
  reminders_.clear();
  if (!settings_.enabled) return;
  for (const AgendaEntry& e : entries) {
    Reminder r{e, ReminderState::KeyOf(e)};
    if (e.kind == AgendaEntry::Kind::Appointment) {
      if (e.start == NoTime || e.date < today || e.date > today + 1) continue;
      r.at = EntryStartMoment(e) - int64_t{settings_.lead_minutes} * 60;
      r.until = std::max(EntryEndMoment(e), EntryStartMoment(e) + 60);
    } else {
      if (!settings_.todo_due || e.date != today) continue;
      r.at = MomentOf(e.date, settings_.day_start);
      r.until = MomentOf(e.date + 1, 0);
    }
    reminders_.push_back(std::move(r));
  }
  std::stable_sort(reminders_.begin(), reminders_.end(),
                   [](const Reminder& a, const Reminder& b) { return a.at < b.at; });
}

std::string ReminderSchedule::Load(int64_t now) {
  const DayNumber today = LocalClockOf(now).day;
  AgendaSpan span;
  span.from = today;
  span.days = 2;
  span.todos = settings_.todo_due;
  span.todos_overdue = false;
  std::vector<AgendaEntry> entries;
  if (settings_.enabled) {
    if (std::string why = ReadAgenda(span, entries); !why.empty()) return why;
  }
  SetEntries(entries, today);
  return {};
}

int64_t ReminderSchedule::DueFrom(const Reminder& r, int64_t now, const ReminderState& state) {
  if (now >= r.until || state.Dismissed(r.key)) return 0;
  const int64_t from = std::max({r.at, state.SnoozedUntil(r.key), now});
  return from < r.until ? from : 0;
}

std::vector<Reminder> ReminderSchedule::Due(int64_t now, const ReminderState& state) const {
  std::vector<Reminder> due;
  for (const Reminder& r : reminders_) {
    if (DueFrom(r, now, state) == now) due.push_back(r);
  }
  return due;
}

int64_t ReminderSchedule::NextWake(int64_t now, const ReminderState& state) const {
  int64_t wake = NextMidnight(now);
  for (const Reminder& r : reminders_) {
    const int64_t from = DueFrom(r, now, state);
    if (from != 0) wake = std::min(wake, from);
  }
  return wake;
}

}  // namespace calvora
