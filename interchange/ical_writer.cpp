/*
 * Builds libical components from planner records and turns them into calendar text, or merges a
 * changed record into a calendar that exists already. The writers put the components' text between
 * a fixed head and the END line. The merges parse the old text, build a complete fresh component
 * from the new record and copy over just the properties whose fields differ, so that whatever a
 * record cannot hold survives. A component built here has no parent and must be freed by whoever
 * asked for it, while a property belongs to the component it was added to. libical's fatal errors
 * are switched off before anything is built or parsed.
 */
#include "interchange/ical_writer.h"

#include <libical/ical.h>

#include <ctime>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <vector>

#include "interchange/planner_text.h"
#include "interchange/record_uid.h"

namespace calvora::interchange {
namespace {

// is_date makes libical write a bare date, such as 20260501, and ignore the time fields.
icaltimetype DateOf(DayNumber day) {
  DateParts p = SplitDayNumber(day);
  icaltimetype t = icaltime_null_date();
  t.year = p.year;
  t.month = p.month;
  t.day = p.day;
  t.is_date = 1;
  return t;
}

// No zone is set, so libical writes neither Z nor TZID: 09:30 on 10 March 2026 becomes
// 20260310T093000. is_date, set by DateOf, has to be cleared or the time would be lost.
icaltimetype FloatingOf(DayNumber day, DaySeconds time) {
  icaltimetype t = DateOf(day);
  TimeParts p = SplitSeconds(time);
  t.is_date = 0;
  t.hour = p.hours;
  t.minute = p.minutes;
  t.second = p.seconds;
  return t;
}

// Midnight is 0; kSecondsPerDay itself is already out of range.
bool ValidTime(DaySeconds t) { return t >= 0 && t < kSecondsPerDay; }

// `make` is one of libical's icalproperty_new_ functions, which copy the string, so the temporary
// may go. Empty text adds no property; in a merge this is how a cleared field deletes the old
// property.
void AddText(icalcomponent* c, icalproperty* (*make)(const char*), const std::string& cp437) {
  if (!cp437.empty()) icalcomponent_add_property(c, make(ToOutsideText(cp437).c_str()));
}

// The caller owns the result. `now` is passed in so that items written together share one DTSTAMP.
icalcomponent* EventOf(const ApptRecord& a, const std::string& uid, const DayHours& hours, icaltimetype now) {
  icalcomponent* e = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_property(e, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(e, icalproperty_new_dtstamp(now));
  // With the default hours, 06:00 to 20:00 becomes an all-day event, while 06:00 to 19:30 keeps
  // its times.
  bool all_day =
      !ValidTime(a.StartTime()) || (a.StartTime() == hours.day_start && a.EndTime() == hours.day_end);
  if (all_day) {
    icalcomponent_add_property(e, icalproperty_new_dtstart(DateOf(a.Date())));
    // The end date is exclusive, so a single day ends on the day after.
    icalcomponent_add_property(e, icalproperty_new_dtend(DateOf(a.Date() + 1)));
  } else {
    // Without a valid end the event ends as it begins, with zero length.
    DaySeconds end = ValidTime(a.EndTime()) ? a.EndTime() : a.StartTime();
    // 23:00 to 01:30 ends on the next day; equal times stay on the same day.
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

// The caller owns the result, as with EventOf.
icalcomponent* TodoOf(const TodoRecord& t, const std::string& uid, icaltimetype now) {
  icalcomponent* c = icalcomponent_new(ICAL_VTODO_COMPONENT);
  icalcomponent_add_property(c, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(c, icalproperty_new_dtstamp(now));
  // A date outside the calendar gets no property instead of going through DateOf; a merge then
  // removes the old one.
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

// The UTC zone makes libical add the Z that DTSTAMP and LAST-MODIFIED require.
icaltimetype UtcNow() {
  return icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
}

constexpr const char* kCalendarHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Calvora//calvdb//EN\r\n";

// Takes over `c` and frees it. The string is copied first, because libical returns a buffer of its
// own that it reuses later.
std::string TextOf(icalcomponent* c) {
  std::string text = icalcomponent_as_ical_string(c);
  icalcomponent_free(c);
  return text;
}

// The properties `kinds` of `into` replaced by copies of those of `from`.
void TakeProperties(icalcomponent* into, icalcomponent* from, std::initializer_list<icalproperty_kind> kinds) {
  for (icalproperty_kind kind : kinds) {
    // Gathered before any is removed, since removal would disturb the component's own iterator
    // that the walk relies on.
    std::vector<icalproperty*> old;
    for (icalproperty* p = icalcomponent_get_first_property(into, kind); p != nullptr;
         p = icalcomponent_get_next_property(into, kind)) {
      old.push_back(p);
    }
    for (icalproperty* p : old) {
      // Removing merely detaches the property; it has to be freed separately.
      icalcomponent_remove_property(into, p);
      icalproperty_free(p);
    }
    for (icalproperty* p = icalcomponent_get_first_property(from, kind); p != nullptr;
         p = icalcomponent_get_next_property(from, kind)) {
      // A clone, as a property can have one parent only and `from` still owns the original. If
      // `from` has none of this kind, the old ones are simply gone.
      icalcomponent_add_property(into, icalproperty_new_clone(p));
    }
  }
}

// Marks the item as changed at `now`, the moment that `fresh` carries in its DTSTAMP.
void Touch(icalcomponent* item, icalcomponent* fresh, icaltimetype now) {
  TakeProperties(item, fresh, {ICAL_DTSTAMP_PROPERTY});
  icalproperty* modified = icalcomponent_get_first_property(item, ICAL_LASTMODIFIED_PROPERTY);
  if (modified != nullptr) {
    icalproperty_set_lastmodified(modified, now);
  } else {
    icalcomponent_add_property(item, icalproperty_new_lastmodified(now));
  }
  icalproperty* sequence = icalcomponent_get_first_property(item, ICAL_SEQUENCE_PROPERTY);
  if (sequence != nullptr) {
    // A SEQUENCE of 4 becomes 5; a missing one counts as 0 and becomes 1.
    icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
  } else {
    icalcomponent_add_property(item, icalproperty_new_sequence(1));
  }
}

// Freeing a calendar frees the components inside it.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The parsed calendar of `text` and its first component of `kind`.
Component ParsedCalendar(std::string_view text, icalcomponent_kind kind, icalcomponent*& item) {
  // `item` points into the returned root and must not be used after it or freed by itself. It is
  // null when the text does not parse, its root is not a VCALENDAR or it has no such component.
  icalerror_set_errors_are_fatal(0);
  Component root(icalparser_parse_string(std::string(text).c_str()));
  item = nullptr;
  if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    item = icalcomponent_get_first_component(root.get(), kind);
  }
  return root;
}

}  // namespace

// On false `out` is left as it was.
bool MergeICalendarEvent(std::string_view existing, const ApptRecord& before, const ApptRecord& now,
                         std::string_view uid, const DayHours& hours, std::string& out) {
  icalcomponent* item = nullptr;
  Component root = ParsedCalendar(existing, ICAL_VEVENT_COMPONENT, item);
  if (item == nullptr) return false;
  icaltimetype moment = UtcNow();
  Component fresh(EventOf(now, std::string(uid), hours, moment));
  // Compares record with record, not with the text: a SUMMARY of 100 characters read as a Topic of
  // 80 stays whole as long as the Topic is unchanged.
  if (before.Topic() != now.Topic()) TakeProperties(item, fresh.get(), {ICAL_SUMMARY_PROPERTY});
  if (before.Location() != now.Location()) TakeProperties(item, fresh.get(), {ICAL_LOCATION_PROPERTY});
  if (before.With() != now.With()) TakeProperties(item, fresh.get(), {ICAL_DESCRIPTION_PROPERTY});
  if (before.Project() != now.Project()) TakeProperties(item, fresh.get(), {ICAL_CATEGORIES_PROPERTY});
  // The three go together, as a VEVENT may not have both DTEND and DURATION. 08:00 with
  // DURATION:PT45M moved to 09:00-09:45 loses its DURATION and gains a DTEND.
  if (before.Date() != now.Date() || before.StartTime() != now.StartTime() || before.EndTime() != now.EndTime()) {
    TakeProperties(item, fresh.get(), {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DURATION_PROPERTY});
  }
  Touch(item, fresh.get(), moment);
  // The whole calendar is written out, not just the item, so its zones and other components stay.
  out = icalcomponent_as_ical_string(root.get());
  return true;
}

// Works as MergeICalendarEvent does, on the first VTODO.
bool MergeICalendarTodo(std::string_view existing, const TodoRecord& before, const TodoRecord& now,
                        std::string_view uid, std::string& out) {
  icalcomponent* item = nullptr;
  Component root = ParsedCalendar(existing, ICAL_VTODO_COMPONENT, item);
  if (item == nullptr) return false;
  icaltimetype moment = UtcNow();
  Component fresh(TodoOf(now, std::string(uid), moment));
  if (before.Item() != now.Item()) TakeProperties(item, fresh.get(), {ICAL_SUMMARY_PROPERTY});
  if (before.Project() != now.Project()) TakeProperties(item, fresh.get(), {ICAL_CATEGORIES_PROPERTY});
  if (before.Date() != now.Date()) TakeProperties(item, fresh.get(), {ICAL_DTSTART_PROPERTY});
  if (before.DueDate() != now.DueDate()) TakeProperties(item, fresh.get(), {ICAL_DUE_PROPERTY});
  if (before.Done() != now.Done()) {
    TakeProperties(item, fresh.get(),
                   {ICAL_STATUS_PROPERTY, ICAL_COMPLETED_PROPERTY, ICAL_PERCENTCOMPLETE_PROPERTY});
  }
  Touch(item, fresh.get(), moment);
  out = icalcomponent_as_ical_string(root.get());
  return true;
}

// With both pointers null the result is a calendar without items.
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
  // Taken once, so all items of this text carry the same DTSTAMP.
  icaltimetype now = UtcNow();
  out << kCalendarHead;
  for (const ApptRecord& a : appts) {
    // The UID comes from the record's table and Stamp, so writing the same record again gives the
    // same UID.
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
  // On an rvalue stream str() can hand over its buffer instead of copying it.
  return std::move(out).str();
}

}  // namespace calvora::interchange
