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

// `existing`, a calendar whose first VEVENT read as `before`, with that
// event changed to `now`: each field that differs replaces its properties
// (Topic SUMMARY, Location LOCATION, With DESCRIPTION, Project CATEGORIES;
// Date, StartTime and EndTime DTSTART, DTEND and DURATION), every other
// property and component (alarms, attendees, zones, texts longer than a
// field holds) stays; DTSTAMP and LAST-MODIFIED become now and SEQUENCE
// goes up. False when `existing` holds no such event. OUT: out.
bool MergeICalendarEvent(std::string_view existing, const ApptRecord& before, const ApptRecord& now,
                         std::string_view uid, const DayHours& hours, std::string& out);
// The same for the first VTODO: Item SUMMARY, Project CATEGORIES, Date
// DTSTART, DueDate DUE, Done STATUS (and COMPLETED, PERCENT-COMPLETE).
bool MergeICalendarTodo(std::string_view existing, const TodoRecord& before, const TodoRecord& now,
                        std::string_view uid, std::string& out);

}  // namespace calvora::interchange
