#include "interchange/ical_writer.h"

#include <libical/ical.h>

#include <ctime>
#include <memory>
#include <sstream>

#include "interchange/planner_text.h"
#include "interchange/record_uid.h"

namespace calvora::interchange {
namespace {

icaltimetype DateOf(DayNumber day) {
  DateParts p = SplitDayNumber(day);
  icaltimetype t = icaltime_null_date();
  t.year = p.year;
  t.month = p.month;
  t.day = p.day;
  t.is_date = 1;
  return t;
}

icaltimetype FloatingOf(DayNumber day, DaySeconds time) {
  icaltimetype t = DateOf(day);
  TimeParts p = SplitSeconds(time);
  t.is_date = 0;
  t.hour = p.hours;
  t.minute = p.minutes;
  t.second = p.seconds;
  return t;
}

bool ValidTime(DaySeconds t) { return t >= 0 && t < kSecondsPerDay; }

void AddText(icalcomponent* c, icalproperty* (*make)(const char*), const std::string& cp437) {
  if (!cp437.empty()) icalcomponent_add_property(c, make(ToOutsideText(cp437).c_str()));
}

icalcomponent* EventOf(const ApptRecord& a, const std::string& uid, const DayHours& hours, icaltimetype now) {
  icalcomponent* e = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_property(e, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(e, icalproperty_new_dtstamp(now));
  bool all_day =
      !ValidTime(a.StartTime()) || (a.StartTime() == hours.day_start && a.EndTime() == hours.day_end);
  if (all_day) {
    icalcomponent_add_property(e, icalproperty_new_dtstart(DateOf(a.Date())));
    icalcomponent_add_property(e, icalproperty_new_dtend(DateOf(a.Date() + 1)));
  } else {
    DaySeconds end = ValidTime(a.EndTime()) ? a.EndTime() : a.StartTime();
    DayNumber end_day = end < a.StartTime() ? a.Date() + 1 : a.Date();
    icalcomponent_add_property(e, icalproperty_new_dtstart(FloatingOf(a.Date(), a.StartTime())));
    icalcomponent_add_property(e, icalproperty_new_dtend(FloatingOf(end_day, end)));
  }
  AddText(e, icalproperty_new_summary, a.Topic());
  AddText(e, icalproperty_new_location, a.Location());
  AddText(e, icalproperty_new_description, a.With());
  AddText(e, icalproperty_new_categories, a.Project());
  return e;
}

icalcomponent* TodoOf(const TodoRecord& t, const std::string& uid, icaltimetype now) {
  icalcomponent* c = icalcomponent_new(ICAL_VTODO_COMPONENT);
  icalcomponent_add_property(c, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(c, icalproperty_new_dtstamp(now));
  if (t.Date() >= 0 && t.Date() <= kLastDay) {
    icalcomponent_add_property(c, icalproperty_new_dtstart(DateOf(t.Date())));
  }
  if (t.DueDate() >= 0 && t.DueDate() <= kLastDay) {
    icalcomponent_add_property(c, icalproperty_new_due(DateOf(t.DueDate())));
  }
  icalcomponent_add_property(
      c, icalproperty_new_status(t.Done() ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
  AddText(c, icalproperty_new_summary, t.Item());
  AddText(c, icalproperty_new_categories, t.Project());
  return c;
}

icaltimetype UtcNow() {
  return icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
}

constexpr const char* kCalendarHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Calvora//calvdb//EN\r\n";

std::string TextOf(icalcomponent* c) {
  std::string text = icalcomponent_as_ical_string(c);
  icalcomponent_free(c);
  return text;
}

}  // namespace

std::string WriteICalendarItem(const ApptRecord* appt, const TodoRecord* todo, std::string_view uid,
                               const DayHours& hours) {
  icalerror_set_errors_are_fatal(0);
  std::string id(uid);
  std::string out = kCalendarHead;
  if (appt != nullptr) out += TextOf(EventOf(*appt, id, hours, UtcNow()));
  if (todo != nullptr) out += TextOf(TodoOf(*todo, id, UtcNow()));
  return out + "END:VCALENDAR\r\n";
}

void WriteICalendar(std::span<const ApptRecord> appts, std::span<const TodoRecord> todos, const DayHours& hours,
                    std::ostream& out) {
  icalerror_set_errors_are_fatal(0);
  icaltimetype now = UtcNow();
  out << kCalendarHead;
  for (const ApptRecord& a : appts) {
    icalcomponent* e = EventOf(a, UidOfStamp(TableId::Appts, a.Stamp()), hours, now);
    out << icalcomponent_as_ical_string(e);
    icalcomponent_free(e);
  }
  for (const TodoRecord& t : todos) {
    icalcomponent* c = TodoOf(t, UidOfStamp(TableId::Todo, t.Stamp()), now);
    out << icalcomponent_as_ical_string(c);
    icalcomponent_free(c);
  }
  out << "END:VCALENDAR\r\n";
}

std::string WriteICalendar(std::span<const ApptRecord> appts, std::span<const TodoRecord> todos,
                           const DayHours& hours) {
  std::ostringstream out;
  WriteICalendar(appts, todos, hours, out);
  return std::move(out).str();
}

}  // namespace calvora::interchange
