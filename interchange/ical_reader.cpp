/*
 * Reads iCalendar text into appointments and things to do, in two passes. CheckOutline first scans
 * the raw lines, refuses broken structure and notes the line of each event and to-do; libical then
 * parses the same text into a tree. ReadICalendar walks that tree in file order and pairs each
 * item with its noted line, so faults can name a place in the file. ItemReader converts one item
 * at a time, spreading a recurring event over the window. A structural fault ends the read, while
 * a fault inside an item lets the following items go on.
 */
#include "interchange/ical_reader.h"

#include <libical/ical.h>

#include <ctime>
#include <memory>
#include <set>
#include <tuple>

namespace calvora::interchange {
namespace {

// ---- the content-line check -------------------------------------------------

struct Outline {
  // Matched by position in ReadICalendar, so a line must be added under the same condition by
  // which items are counted there: an event or to-do directly inside a VCALENDAR.
  std::vector<size_t> item_lines;  // BEGIN:VEVENT / BEGIN:VTODO, in order
};

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Changes ASCII letters only, so the bytes of UTF-8 characters pass through whole and the result
// does not depend on the locale.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

// Checks every unfolded content line (a name, then ';' or ':'), that BEGIN
// and END pair up, and that the text is one or more VCALENDAR objects.
bool CheckOutline(std::string_view text, Outline& outline, std::vector<InputFault>& faults) {
  // The components still open, outermost first, each with the line of its BEGIN for the fault
  // raised when it is never ended.
  std::vector<std::pair<std::string, size_t>> open;
  size_t line = 0, pos = 0;
  bool any = false;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without '\n' runs to the end of the text; pos then lands past the size and ends
    // the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // A line starting with a blank or tab continues the one before it, so it has no name to check.
    // Blank lines are passed over.
    if (l.empty() || l[0] == ' ' || l[0] == '\t') {
      if (!l.empty() && !any) {
        faults.push_back({line, "a folded line continues nothing"});
        return false;
      }
      continue;
    }
    size_t n = 0;
    while (n < l.size() && IsNameChar(l[n])) ++n;
    // The test for n == l.size() must come before l[n] is read, as a line of name characters alone
    // would otherwise be indexed past its end.
    if (n == 0 || n == l.size() || (l[n] != ':' && l[n] != ';')) {
      faults.push_back({line, "not an iCalendar content line (NAME:value)"});
      return false;
    }
    std::string name = Upper(l.substr(0, n));
    // The compared rest includes the ':', so "begin:vcalendar" passes in any letter case but a
    // BEGIN with parameters does not.
    if (!any && !(name == "BEGIN" && Upper(l.substr(n)) == ":VCALENDAR")) {
      faults.push_back({line, "an iCalendar file begins with BEGIN:VCALENDAR"});
      return false;
    }
    any = true;
    if (name == "BEGIN" || name == "END") {
      std::string what = Upper(l.substr(n + 1));
      if (name == "BEGIN") {
        if (open.empty() && what != "VCALENDAR") {
          faults.push_back({line, "BEGIN:" + what + " outside a VCALENDAR"});
          return false;
        }
        // The outermost open component can only be a VCALENDAR, so a size of 1 means directly
        // inside one. An event nested deeper is not noted.
        if (open.size() == 1 && (what == "VEVENT" || what == "VTODO")) {
          outline.item_lines.push_back(line);
        }
        // Tested before the push, so 17 components may be open at once and the 18th BEGIN faults.
        // This bounds the depth before libical sees the text.
        if (open.size() > 16) {
          faults.push_back({line, "components nested too deeply"});
          return false;
        }
        open.emplace_back(what, line);
      } else if (open.empty() || open.back().first != what) {
        faults.push_back({line, "END:" + what + " does not end the open component" +
                                    (open.empty() ? "" : " (BEGIN:" + open.back().first + ")")});
        return false;
      } else {
        open.pop_back();
      }
    } else if (open.empty()) {
      faults.push_back({line, "a property outside a VCALENDAR"});
      return false;
    }
  }
  if (!any) {
    faults.push_back({0, "the file is empty"});
    return false;
  }
  if (!open.empty()) {
    faults.push_back({open.back().second, "BEGIN:" + open.back().first + " is never ended"});
    return false;
  }
  return true;
}

// ---- times ------------------------------------------------------------------

struct Moment {
  DayNumber day = NoDate;
  DaySeconds time = NoTime;  // NoTime for a date
};

// Gives the day and time on this machine's clock. A date stays the same day in whatever zone; a
// UTC or zoned time is converted, so 23:30 UTC on 10 March is 00:30 on 11 March where local time
// is one hour ahead; a time with no zone is taken as written. A failed conversion leaves day at
// NoDate, which callers must test.
Moment LocalMoment(icaltimetype t) {
  if (t.is_date) return {DayNumberOf(t.day, t.month, t.year), NoTime};
  const icaltimezone* zone = icaltime_get_timezone(t);
  if (icaltime_is_utc(t) || zone != nullptr) {
    time_t tt = icaltime_as_timet_with_zone(t, zone != nullptr ? zone : icaltimezone_get_utc_timezone());
    struct tm lt {};
    if (localtime_r(&tt, &lt) == nullptr) return {};
    return {DayNumberOf(lt.tm_mday, lt.tm_mon + 1, lt.tm_year + 1900),
            SecondsOf(lt.tm_hour, lt.tm_min, lt.tm_sec)};
  }
  if (!TimeIsValid(t.hour, t.minute, t.second)) return {};
  return {DayNumberOf(t.day, t.month, t.year), SecondsOf(t.hour, t.minute, t.second)};
}

using WallClock = std::tuple<int, int, int, int, int, int>;
// Keeps the value's own fields with no zone conversion, so two results compare properly only when
// both are in the same zone. A date gets 0 for its time parts.
WallClock WallOf(icaltimetype t) {
  return {t.year, t.month, t.day, t.is_date ? 0 : t.hour, t.is_date ? 0 : t.minute, t.is_date ? 0 : t.second};
}

// ---- one component ----------------------------------------------------------

class ItemReader {
 public:
  ItemReader(const CalendarWindow& window, CalendarContent& content, std::vector<InputFault>& faults)
      : window_(window), content_(content), faults_(faults) {}

  void Read(icalcomponent* c, size_t line) {
    // Set before anything else, because Fault reports this line for whatever goes wrong in the
    // item.
    line_ = line;
    if (const char* e = FirstError(c)) {
      Fault(std::string("the ") + KindText(c) + " is malformed: " + e);
      return;
    }
    if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
      ReadEvent(c);
    } else {
      ReadTodoItem(c);
    }
  }

 private:
  static const char* KindText(icalcomponent* c) {
    return icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT ? "event" : "thing to do";
  }
  static const char* FirstError(icalcomponent* c) {
    // libical records a property it could not parse as an X-LIC-ERROR property and carries on.
    // Read looks for one first, so a damaged item is refused whole instead of being imported in
    // part.
    icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY);
    return p != nullptr ? icalproperty_get_xlicerror(p) : nullptr;
  }
  void Fault(std::string text) { faults_.push_back({line_, std::move(text)}); }

  std::string Text(const char* utf8, size_t max) {
    return utf8 == nullptr ? std::string() : ToPlannerText(utf8, max, content_.counts);
  }
  std::string Category(icalcomponent* c, size_t max) {
    icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY);
    const char* v = p != nullptr ? icalproperty_get_categories(p) : nullptr;
    if (v == nullptr) return {};
    std::string_view s(v);
    // Only the first category is kept: "ACME,Travel" gives "ACME". The piece is copied into a
    // string because Text needs a terminated pointer, which a cut string_view does not give.
    return Text(std::string(s.substr(0, s.find(','))).c_str(), max);
  }
  const char* Uid(icalcomponent* c) {
    const char* u = icalcomponent_get_uid(c);
    return u != nullptr ? u : "";
  }

  // A local moment inside the planner's calendar, or a fault naming `what`.
  bool Local(icaltimetype t, const char* what, Moment& m) {
    // m is overwritten even when the result is false, so callers leave it unused then.
    m = LocalMoment(t);
    if (m.day == NoDate || m.day < 0 || m.day > kLastDay) {
      Fault(std::string(what) + " " + icaltime_as_ical_string(t) +
            " is outside the planner's calendar (1600-01-01 to 3999-12-31)");
      return false;
    }
    return true;
  }

  bool Recurs(icalcomponent* c) {
    return icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) != nullptr ||
           icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY) != nullptr;
  }

  // The starts of every occurrence whose local date lies in the window.
  bool Occurrences(icalcomponent* c, icaltimetype start, std::vector<icaltimetype>& out) {
    // DTSTART is often also the first result of the RRULE, and an RDATE may repeat either; the set
    // keeps the first of equal starts.
    std::set<WallClock> seen;
    const auto take = [&](icaltimetype t) {
      Moment m = LocalMoment(t);
      if (m.day == NoDate || m.day < window_.from || m.day > window_.to) return;
      if (seen.insert(WallOf(t)).second) out.push_back(t);
    };
    // DTSTART counts as an occurrence even when the rule itself would not produce it.
    take(start);
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
      if (!FollowRule(icalproperty_get_rrule(p), start, take)) return false;
    }
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
      icaldatetimeperiodtype r = icalproperty_get_rdate(p);
      // An RDATE may be a period instead of a time; its start is used and its own length is not.
      icaltimetype t = icaltime_is_null_time(r.time) ? r.period.start : r.time;
      if (icaltime_is_null_time(t)) continue;
      // Given DTSTART's zone so that LocalMoment converts it in the same way as the other starts.
      if (!t.is_date && !icaltime_is_utc(t)) t.zone = start.zone;
      take(t);
    }
    // Exclusions are applied last, so they remove starts from the rule, from RDATE and DTSTART
    // itself. A date removes everything on that day, a time just the equal start: EXDATE 20260310
    // drops both 09:00 and 15:00, while 20260310T090000 drops only the first.
    std::set<WallClock> excluded, excluded_days;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
      icaltimetype x = icalproperty_get_exdate(p);
      // A UTC exclusion is brought into DTSTART's zone, since WallOf ignores zones. With a zone
      // one hour ahead, 080000Z becomes 09:00 and matches a 09:00 start.
      if (icaltime_is_utc(x) && !icaltime_is_utc(start) && start.zone != nullptr) {
        x = icaltime_convert_to_zone(x, const_cast<icaltimezone*>(start.zone));
      }
      (x.is_date ? excluded_days : excluded).insert(WallOf(x));
    }
    std::erase_if(out, [&](icaltimetype t) {
      WallClock day = WallOf(t);
      // The time is cleared to match the form in which WallOf stores a date.
      std::get<3>(day) = std::get<4>(day) = std::get<5>(day) = 0;
      return excluded.count(WallOf(t)) != 0 || excluded_days.count(day) != 0;
    });
    return true;
  }

  template <class Take>
  bool FollowRule(icalrecurrencetype rule, icaltimetype start, const Take& take) {
    std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)> it(
        icalrecur_iterator_new(rule, start), &icalrecur_iterator_free);
    if (!it) {
      Fault("its RRULE cannot be followed");
      return false;
    }
    // A rule without COUNT can skip ahead; one with COUNT must be followed from DTSTART, or the
    // wrong occurrences would be counted. The jump goes to the day before the window, because
    // conversion to local time can move a date by a day. A daily event begun in 2000 thus starts
    // near a 2026 window instead of stepping through over nine thousand days.
    if (rule.count == 0) {
      DateParts from = SplitDayNumber(window_.from > 0 ? window_.from - 1 : 0);
      icaltimetype jump = start;
      jump.year = from.year;
      jump.month = from.month;
      jump.day = from.day;
      if (icaltime_compare(jump, start) > 0) icalrecur_iterator_set_start(it.get(), jump);
    }
    // Bounds the work for a rule that takes too many steps to pass the window or end, for example
    // one with a large COUNT that starts long before it.
    for (size_t step = 0;; ++step) {
      if (step == kMaxRecurrenceSteps) {
        Fault("its RRULE gives too many occurrences to follow");
        return false;
      }
      icaltimetype t = icalrecur_iterator_next(it.get());
      if (icaltime_is_null_time(t)) return true;
      Moment m = LocalMoment(t);
      // Occurrences come in rising order, so the rest can be skipped. The extra day allows for the
      // shift to local time; take still refuses what lies outside the window.
      if (m.day == NoDate || m.day > window_.to + 1) return true;
      take(t);
    }
  }

  void ReadEvent(icalcomponent* c) {
    icaltimetype start = icalcomponent_get_dtstart(c);
    if (icaltime_is_null_time(start)) {
      Fault("the event has no valid DTSTART");
      return;
    }
    Moment first;
    if (!Local(start, "its DTSTART", first)) return;
    // When DTEND is absent, libical works the end out from DURATION if there is one. With neither,
    // length stays zero.
    icaltimetype end = icalcomponent_get_dtend(c);
    icaldurationtype length = icaldurationtype_null_duration();
    if (!icaltime_is_null_time(end)) {
      Moment last;
      if (!Local(end, "its DTEND", last)) return;
      // An end equal to the start is accepted and gives a length of zero.
      if (icaltime_compare(end, start) < 0) {
        Fault("the event ends before it begins");
        return;
      }
      length = icaltime_subtract(end, start);
    }
    std::vector<icaltimetype> starts;
    bool recurring = Recurs(c);
    if (recurring) {
      if (!Occurrences(c, start, starts)) return;
    } else {
      // A single event is kept whatever its date; the window limits recurring events only.
      starts.push_back(start);
    }
    // The texts are converted once here and copied into each occurrence, so content_.counts is not
    // passed to the conversion again for every repeat.
    ApptRecord base;
    base.SetTag("CMP");
    base.SetTopic(Text(icalcomponent_get_summary(c), ApptRecord::kTopicMax));
    base.SetLocation(Text(icalcomponent_get_location(c), ApptRecord::kLocationMax));
    base.SetWith(Text(icalcomponent_get_description(c), ApptRecord::kWithMax));
    base.SetProject(Category(c, ApptRecord::kProjectMax));
    for (icaltimetype s : starts) {
      // The limit is on all appointments in content_, not on those of one event.
      if (content_.appts.size() >= kMaxCalendarItems) {
        Fault("the file holds more than " + std::to_string(kMaxCalendarItems) + " appointments");
        return;
      }
      if (!AddOccurrence(base, s, length, Uid(c), recurring)) return;
    }
  }

  bool AddOccurrence(const ApptRecord& base, icaltimetype s, icaldurationtype length, const char* uid,
                     bool recurring) {
    Moment m;
    if (!Local(s, "its start", m)) return false;
    ReadAppt a{base, uid, recurring, line_};
    if (s.is_date) {
      // An all-day event becomes one appointment per day. DTEND is the day after the last, so 10
      // to 13 March is 259200 seconds and gives 3 days; max turns a missing end into one day.
      int days = std::max(1, icaldurationtype_as_int(length) / kSecondsPerDay);
      for (int d = 0; d < days && content_.appts.size() < kMaxCalendarItems; ++d) {
        // Days past the end of the planner's calendar are left out without a fault.
        if (m.day + d > kLastDay) break;
        a.record.SetDate(m.day + d);
        a.record.SetStartTime(window_.day_start);
        a.record.SetEndTime(window_.day_end);
        content_.appts.push_back(a);
      }
      return true;
    }
    // Only the clock time of the end is kept: 23:00 with a length of 2 h 15 min gives an end of
    // 01:15 under the start's date. If the end has no time, the start time is used.
    Moment e = LocalMoment(icaltime_add(s, length));
    a.record.SetDate(m.day);
    a.record.SetStartTime(m.time);
    a.record.SetEndTime(e.time == NoTime ? m.time : e.time);
    content_.appts.push_back(a);
    return true;
  }

  void ReadTodoItem(icalcomponent* c) {
    ReadTodo t{TodoRecord(), Uid(c), line_};
    TodoRecord& r = t.record;
    r.SetTag("CMP");
    r.SetItem(Text(icalcomponent_get_summary(c), TodoRecord::kItemMax));
    r.SetProject(Category(c, TodoRecord::kProjectMax));
    Moment m;
    icaltimetype due = icalcomponent_get_due(c);
    r.SetDueDate(NoDate);
    if (!icaltime_is_null_time(due)) {
      if (!Local(due, "its DUE", m)) return;
      r.SetDueDate(m.day);
    }
    // The entry date is taken from DTSTART, then from CREATED, and is today's date when neither is
    // given.
    icaltimetype entered = icalcomponent_get_dtstart(c);
    if (icaltime_is_null_time(entered)) {
      icalproperty* p = icalcomponent_get_first_property(c, ICAL_CREATED_PROPERTY);
      if (p != nullptr) entered = icalproperty_get_created(p);
    }
    r.SetDate(TodayNumber());
    if (!icaltime_is_null_time(entered)) {
      if (!Local(entered, "its DTSTART", m)) return;
      r.SetDate(m.day);
    }
    // Either sign is enough, as a file may give a completion time without a STATUS.
    r.SetDone(icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED ||
              icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY) != nullptr);
    // Added as the last step, so a to-do with a date that faults leaves nothing in content_.
    content_.todos.push_back(std::move(t));
  }

  const CalendarWindow& window_;
  CalendarContent& content_;
  std::vector<InputFault>& faults_;
  size_t line_ = 0;
};

// Freeing the root frees the whole tree, so component pointers taken from it are valid only while
// root lives.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// The VCALENDARs of a parsed text: the root itself, or those inside an XROOT.
std::vector<icalcomponent*> Calendars(icalcomponent* root) {
  std::vector<icalcomponent*> out;
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    out.push_back(root);
    return out;
  }
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c != nullptr;
       c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
    out.push_back(c);
  }
  return out;
}

}  // namespace

bool ReadICalendar(std::string_view utf8, const CalendarWindow& window, CalendarContent& content,
                   std::vector<InputFault>& faults) {
  size_t before = faults.size();
  Outline outline;
  if (!CheckOutline(utf8, outline, faults)) return false;
  // Must come before the parse: with fatal errors on, libical aborts the process on malformed
  // input. The setting holds for the whole process.
  icalerror_set_errors_are_fatal(0);
  std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(std::string(utf8).c_str()));
  if (!root) {
    faults.push_back({1, "not an iCalendar file"});
    return false;
  }
  ItemReader reader(window, content, faults);
  size_t next = 0;
  for (icalcomponent* cal : Calendars(root.get())) {
    // Asks for components of any kind and filters them here, which keeps events and to-dos in file
    // order. Fetching one kind after the other would pair them with the wrong lines.
    for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c != nullptr;
         c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
      icalcomponent_kind k = icalcomponent_isa(c);
      if (k != ICAL_VEVENT_COMPONENT && k != ICAL_VTODO_COMPONENT) continue;
      size_t line = next < outline.item_lines.size() ? outline.item_lines[next] : 0;
      ++next;
      reader.Read(c, line);
    }
  }
  return faults.size() == before;
}

}  // namespace calvora::interchange
