// Writes the planner's appointments and things to do as one iCalendar text
// (RFC 5545, UTF-8, CRLF lines folded at 75 octets).
//
// VEVENT: UID from the Stamp, DTSTART/DTEND as floating local times (no
// zone); an EndTime before the StartTime ends on the next day; an
// appointment from DayStartTime to DayEndTime, or without a valid
// StartTime, is an all-day event (VALUE=DATE). Topic -> SUMMARY, Location ->
// LOCATION, With -> DESCRIPTION, Project -> CATEGORIES.
// VTODO: UID, DTSTART (Date entered, a date), DUE (when set), STATUS
// (COMPLETED for a done thing, else NEEDS-ACTION), Item -> SUMMARY, Project
// -> CATEGORIES.
#pragma once
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"
#include "records/appt_record.h"
#include "records/todo_record.h"

namespace calvora::interchange {

struct DayHours {
  DaySeconds day_start = 21600;
  DaySeconds day_end = 72000;
};

std::string WriteICalendar(std::span<const ApptRecord> appts, std::span<const TodoRecord> todos,
                           const DayHours& hours);
// The same written to `out` as it is made, item by item (the whole text is
// never held).
void WriteICalendar(std::span<const ApptRecord> appts, std::span<const TodoRecord> todos, const DayHours& hours,
                    std::ostream& out);

// One appointment or one thing to do (the other nullptr) as a calendar of
// its own, with `uid` as its UID (a vdir item).
std::string WriteICalendarItem(const ApptRecord* appt, const TodoRecord* todo, std::string_view uid,
                               const DayHours& hours);

}  // namespace calvora::interchange
