// Reads an iCalendar text (RFC 5545, UTF-8) into the planner's records:
// each VEVENT becomes appointments, each VTODO a thing to do.
//
// VEVENT: DTSTART/DTEND (or DURATION) give Date, StartTime and EndTime in
// local time: floating times as they stand, UTC and zoned times (TZID with
// its VTIMEZONE, or a zone libical knows) converted to this machine's zone.
// An end on a later day keeps its time of day (an appointment across
// midnight ends before it starts). An all-day event (VALUE=DATE) gives one
// appointment per day it covers, from DayStartTime to DayEndTime. SUMMARY ->
// Topic, LOCATION -> Location, DESCRIPTION -> With, the first CATEGORIES
// value -> Project. RRULE, RDATE and EXDATE are expanded into the single
// occurrences whose date lies within [from, to]. An event with a
// RECURRENCE-ID (an override) replaces the occurrence of the rule of its UID
// that starts then (the same instant, or the same date for a date); with
// STATUS:CANCELLED it only removes it; RANGE=THISANDFUTURE is refused.
// VTODO: SUMMARY -> Item, DUE -> DueDate, DTSTART (else CREATED, else today)
// -> Date, STATUS:COMPLETED (or a COMPLETED time) -> Done, CATEGORIES ->
// Project.
//
// The whole text is checked first; any fault stops the read, and every fault
// found is listed with its line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "datetime/datetime.h"
#include "interchange/input_fault.h"
#include "interchange/line_source.h"
#include "interchange/planner_text.h"
#include "records/appt_record.h"
#include "records/todo_record.h"

namespace calvora::interchange {

struct CalendarWindow {
  DayNumber from = 0;
  DayNumber to = kLastDay;
  DaySeconds day_start = 21600;
  DaySeconds day_end = 72000;
};

// Each read record has an empty Stamp; `uid` is the item's UID ("" if none)
// and `line` the line of its BEGIN.
struct ReadAppt {
  ApptRecord record;
  std::string uid;
  bool recurring = false;
  size_t line = 0;
};
struct ReadTodo {
  TodoRecord record;
  std::string uid;
  size_t line = 0;
};

struct CalendarContent {
  std::vector<ReadAppt> appts;
  std::vector<ReadTodo> todos;
  TextCounts counts;
  size_t recurring = 0;    // events with a rule (RRULE or RDATE)
  size_t occurrences = 0;  // appointments made from them within the window
};

// At most this many items (appointments and things to do) come from one
// file, and a recurrence rule
// is followed for at most kMaxRecurrenceSteps steps.
inline constexpr size_t kMaxCalendarItems = 200000;
inline constexpr size_t kMaxRecurrenceSteps = 100000;

// Returns false when `faults` received any. OUT: content, faults.
bool ReadICalendar(std::string_view utf8, const CalendarWindow& window, CalendarContent& content,
                   std::vector<InputFault>& faults);
// The same, the input read from `lines` (twice: it is rewound once).
bool ReadICalendar(LineSource& lines, const CalendarWindow& window, CalendarContent& content,
                   std::vector<InputFault>& faults);

}  // namespace calvora::interchange
