// Reading the agenda from the tables in the current directory: the
// appointments of a span of days in time order and the open things to do
// due by its last day. Tables are opened for reading only (shared lock,
// nothing created, nothing undone); a table without a data file has no
// entries.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "agenda/agenda_entry.h"
#include "datetime/datetime.h"

namespace calvora {

struct AgendaSpan {
  DayNumber from = NoDate;
  int days = 1;
  bool appointments = true;
  bool todos = true;          // open things to do due by the span's last day
  bool todos_overdue = true;  // also those due before `from`
};

// The entries of `span`: first the appointments, by date then start time
// (an appointment of the day before that runs past midnight first, and
// ones without a start time before the timed ones of their day), then the
// things to do by due date. OUT: out (appended). Returns "" or why a table
// could not be read ("APPTS: ...").
std::string ReadAgenda(const AgendaSpan& span, std::vector<AgendaEntry>& out);

// The first appointment from the local day and time `day`/`now` on that has
// not ended (NotEnded): in progress or the
// next to come. OUT: out (nullopt when there is none). Returns "" or why not.
std::string ReadNextAppointment(DayNumber day, DaySeconds now, std::optional<AgendaEntry>& out);

// The moment an entry ends: its end time (on the next day when it runs past
// midnight), else its start, else the end of its day.
int64_t EntryEndMoment(const AgendaEntry& e);
int64_t EntryStartMoment(const AgendaEntry& e);
// True while `e` is in progress or to come at `moment`; one without an end
// time counts for the minute of its start.
bool NotEnded(const AgendaEntry& e, int64_t moment);

}  // namespace calvora
