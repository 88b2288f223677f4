#include "interchange/ical_reader.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace calvora::interchange {
namespace {

// ---- the content-line check -------------------------------------------------

// What the first pass notes: the calendars, the items (VEVENT and VTODO
// directly inside a VCALENDAR) and each calendar's time zones (VTIMEZONE),
// their content lines unfolded, each ended by CRLF.
struct Outline {
  size_t calendars = 0;
  size_t items = 0;
  std::map<size_t, std::string> zones;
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

// The unfolded content lines of an input, one at a time: a fold (CRLF or
// LF and a blank or a tab) may come anywhere, also right after the name. A
// physical or unfolded line longer than the input limit is a fault.
class UnfoldedLines {
 public:
  UnfoldedLines(LineSource& lines, std::vector<InputFault>& faults) : lines_(lines), faults_(faults) {}

  // The next non-empty content line. OUT: line (unfolded), number (of its
  // first physical line). False at the end of the input or at a fault.
  bool Next(std::string& line, size_t& number) {
    std::string_view l;
    do {
      if (!Physical(l)) return false;
    } while (l.empty());
    if (l[0] == ' ' || l[0] == '\t') return Fault(lines_.number(), "a folded line continues nothing");
    number = lines_.number();
    line.assign(l);
    for (;;) {
      std::string_view more;
      // Blank lines carry nothing: a fold after them still continues.
      while (Physical(more) && more.empty()) {
      }
      if (fault_) return false;
      if (more.empty()) break;  // the end
      if (more[0] != ' ' && more[0] != '\t') {
        lines_.Unread();  // the next content line begins here
        break;
      }
      if (line.size() + more.size() - 1 > InputLineLimit()) return Fault(number, LineTooLongText("content line"));
      line.append(more.substr(1));
    }
    return true;
  }
  bool failed() const { return fault_; }

 private:
  bool Physical(std::string_view& l) {
    l = {};
    if (!lines_.Next(l)) {
      if (lines_.failed()) {
        InputFault f = lines_.Failure();
        return Fault(f.line, f.text);
      }
      return false;
    }
    if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.size() > InputLineLimit()) return Fault(lines_.number(), LineTooLongText());
    return true;
  }
  bool Fault(size_t number, std::string text) {
    faults_.push_back({number, std::move(text)});
    fault_ = true;
    return false;
  }

  LineSource& lines_;
  std::vector<InputFault>& faults_;
  bool fault_ = false;
};

// One component directly inside a VCALENDAR, as the walk hands it over.
struct Piece {
  std::string what;  // VEVENT, VTODO, VTIMEZONE, ...
  size_t calendar = 0;
  size_t line = 0;    // of its BEGIN
  std::string text;   // its content lines, when kept
};

// Walks the content lines of an input: checks each (a name, then ';' or
// ':'), that BEGIN and END pair up, and that the input is one or more
// VCALENDAR objects. `calendar` is told each BEGIN:VCALENDAR (its number)
// and `piece` each component directly inside one once it ends, with its
// text when `keep` says so; either returns false to stop (the walk is then
// false, with no fault of its own).
bool Walk(LineSource& source, std::vector<InputFault>& faults, const std::function<bool(size_t)>& calendar,
          const std::function<bool(const std::string&)>& keep, const std::function<bool(Piece&)>& piece) {
  std::vector<std::pair<std::string, size_t>> open;
  UnfoldedLines lines(source, faults);
  std::string l;
  size_t line = 0, calendars = 0;
  Piece current;
  bool any = false, keeping = false;
  while (lines.Next(l, line)) {
    size_t n = 0;
    while (n < l.size() && IsNameChar(l[n])) ++n;
    if (n == 0 || n == l.size() || (l[n] != ':' && l[n] != ';')) {
      faults.push_back({line, "not an iCalendar content line (NAME:value)"});
      return false;
    }
    std::string name = Upper(std::string_view(l).substr(0, n));
    if (!any && !(name == "BEGIN" && Upper(std::string_view(l).substr(n)) == ":VCALENDAR")) {
      faults.push_back({line, "an iCalendar file begins with BEGIN:VCALENDAR"});
      return false;
    }
    any = true;
    if (name == "BEGIN" || name == "END") {
      std::string what = Upper(std::string_view(l).substr(n + 1));
      if (name == "BEGIN") {
        if (open.empty() && what != "VCALENDAR") {
          faults.push_back({line, "BEGIN:" + what + " outside a VCALENDAR"});
          return false;
        }
        if (open.size() == 1) {
          current.what = what;
          current.calendar = calendars;
          current.line = line;
          current.text.clear();
          keeping = keep(what);
        }
        if (open.size() > 16) {
          faults.push_back({line, "components nested too deeply"});
          return false;
        }
        if (open.empty() && !calendar(calendars)) return false;
        open.emplace_back(what, line);
      } else if (open.empty() || open.back().first != what) {
        faults.push_back({line, "END:" + what + " does not end the open component" +
                                    (open.empty() ? "" : " (BEGIN:" + open.back().first + ")")});
        return false;
      } else {
        open.pop_back();
        if (open.empty()) ++calendars;
        if (open.size() == 1) {
          if (keeping) current.text.append(l).append("\r\n");
          keeping = false;
          if (!piece(current)) return false;
          continue;
        }
      }
    } else if (open.empty()) {
      faults.push_back({line, "a property outside a VCALENDAR"});
      return false;
    }
    if (keeping) current.text.append(l).append("\r\n");
  }
  if (lines.failed()) return false;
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

// The first pass: the whole input checked, the items counted and the time
// zones kept.
bool CheckOutline(LineSource& source, Outline& outline, std::vector<InputFault>& faults) {
  const auto calendar = [&](size_t n) {
    outline.calendars = n + 1;
    return true;
  };
  const auto keep = [](const std::string& what) { return what == "VTIMEZONE"; };
  const auto piece = [&](Piece& p) {
    if (p.what == "VEVENT" || p.what == "VTODO") ++outline.items;
    if (p.what == "VTIMEZONE") outline.zones[p.calendar] += p.text;
    return true;
  };
  return Walk(source, faults, calendar, keep, piece);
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

// An occurrence's start as RECURRENCE-ID names it: a date, a zoned or UTC
// instant, or a floating wall-clock time. `wall` is the written time as
// seconds from 1970-01-01 (no zone applied); `instant` the real one.
struct StartKey {
  bool date = false;
  bool absolute = false;
  int64_t instant = 0;
  int64_t wall = 0;
};

int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The zone must be resolved already (the item inside its calendar).
StartKey KeyOf(icaltimetype t) {
  StartKey k;
  k.date = t.is_date != 0;
  k.wall = DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay +
           (k.date ? 0 : int64_t{t.hour} * 3600 + t.minute * 60 + t.second);
  const icaltimezone* zone = icaltime_get_timezone(t);
  if (!k.date && (icaltime_is_utc(t) || zone != nullptr)) {
    k.absolute = true;
    k.instant = icaltime_as_timet_with_zone(t, zone != nullptr ? zone : icaltimezone_get_utc_timezone());
  }
  return k;
}

int64_t DayOfWall(int64_t wall) { return wall >= 0 ? wall / kSecondsPerDay : (wall + 1) / kSecondsPerDay - 1; }

// A date matches the occurrence of that date (as written); two instants
// match when equal whatever their zones; otherwise the written times.
bool SameStart(const StartKey& id, const StartKey& occurrence) {
  if (id.date || occurrence.date) return DayOfWall(id.wall) == DayOfWall(occurrence.wall);
  if (id.absolute && occurrence.absolute) return id.instant == occurrence.instant;
  return id.wall == occurrence.wall;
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
    line_ = line;
    content_.counts.line = line;
    if (const char* e = FirstError(c)) {
      Fault(std::string("the ") + KindText(c) + " is malformed: " + e);
      return;
    }
    const size_t items = content_.appts.size() + content_.todos.size();
    if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
      ReadEvent(c);
    } else {
      ReadTodoItem(c);
    }
    if (content_.appts.size() + content_.todos.size() > items) NoteWhatIsNotCarried(c);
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

  std::string Text(const char* utf8, size_t max, std::string_view field) {
    return utf8 == nullptr ? std::string() : ToPlannerText(utf8, max, content_.counts, field);
  }

  // The properties (and components, such as alarms) of an item that no
  // field of the planner holds; time stamps of the file's own keeping are
  // not counted.
  void NoteWhatIsNotCarried(icalcomponent* c) {
    static const std::set<std::string> kCarried = {
        "UID",     "DTSTART",     "DTEND",         "DURATION", "SUMMARY", "LOCATION", "DESCRIPTION",
        "RRULE",   "RDATE",       "EXDATE",        "DUE",      "STATUS",  "COMPLETED", "CREATED",
        "DTSTAMP", "LAST-MODIFIED", "SEQUENCE",    "X-LIC-ERROR", "RECURRENCE-ID"};
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
      const char* name = icalproperty_get_property_name(p);
      std::string n = name != nullptr ? name : "?";
      if (n == "CATEGORIES") {
        const char* v = icalproperty_get_categories(p);
        if (v != nullptr && std::string_view(v).find(',') != std::string_view::npos) {
          NoteNotCarried(content_.counts, "CATEGORIES (all but the first)");
        }
        continue;
      }
      if (n == "PRIORITY" && icalproperty_get_priority(p) == 0) continue;  // 0: undefined
      if (kCarried.count(n) == 0) NoteNotCarried(content_.counts, n);
    }
    for (icalcomponent* sub = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); sub != nullptr;
         sub = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
      NoteNotCarried(content_.counts, icalcomponent_kind_to_string(icalcomponent_isa(sub)));
    }
  }
  std::string Category(icalcomponent* c, size_t max) {
    icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY);
    const char* v = p != nullptr ? icalproperty_get_categories(p) : nullptr;
    if (v == nullptr) return {};
    std::string_view s(v);
    return Text(std::string(s.substr(0, s.find(','))).c_str(), max, "Project");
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
    icaltimetype end = icalcomponent_get_dtend(c);
    icaldurationtype length = icaldurationtype_null_duration();
    if (!icaltime_is_null_time(end)) {
      Moment last;
      if (!Local(end, "its DTEND", last)) return;
      if (icaltime_compare(end, start) < 0) {
        Fault("the event ends before it begins");
        return;
      }
      length = icaltime_subtract(end, start);
    }
    icalproperty* id = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    StartKey id_key;
    if (id != nullptr && !ReadRecurrenceId(c, id, id_key)) return;
    std::vector<icaltimetype> starts;
    // An override stands for one occurrence: a rule of its own is not followed.
    bool recurring = id == nullptr && Recurs(c);
    if (recurring) {
      if (!Occurrences(c, start, starts)) return;
    } else {
      starts.push_back(start);
    }
    ApptRecord base;
    base.SetTag("CMP");
    base.SetTopic(Text(icalcomponent_get_summary(c), ApptRecord::kTopicMax, "Topic"));
    base.SetLocation(Text(icalcomponent_get_location(c), ApptRecord::kLocationMax, "Location"));
    base.SetWith(Text(icalcomponent_get_description(c), ApptRecord::kWithMax, "With"));
    base.SetProject(Category(c, ApptRecord::kProjectMax));
    const size_t before = content_.appts.size();
    const std::string uid = Uid(c);
    // A cancelled override only removes its occurrence.
    const bool cancelled = id != nullptr && icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
    std::vector<Made>* made = recurring && !uid.empty() ? &rules_[uid] : nullptr;
    for (icaltimetype s : starts) {
      if (full() || cancelled) break;
      const size_t first = content_.appts.size();
      if (!AddOccurrence(base, s, length, uid.c_str(), recurring)) break;
      if (made != nullptr) made->push_back({KeyOf(s), first, content_.appts.size() - first});
    }
    if (recurring) {
      ++content_.recurring;
      content_.occurrences += content_.appts.size() - before;
    }
    if (id != nullptr) overrides_.push_back({uid, id_key, before, content_.appts.size() - before});
  }

  bool ReadRecurrenceId(icalcomponent* c, icalproperty* id, StartKey& key) {
    icalparameter* range = icalproperty_get_first_parameter(id, ICAL_RANGE_PARAMETER);
    if (range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
      Fault("its RECURRENCE-ID has RANGE=THISANDFUTURE (a change of this and every later occurrence), "
            "which is not read: save each changed occurrence alone");
      return false;
    }
    icaltimetype t = icalproperty_get_datetime_with_component(id, c);
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) {
      Fault("its RECURRENCE-ID is not a date or a time");
      return false;
    }
    key = KeyOf(t);
    return true;
  }

  bool AddOccurrence(const ApptRecord& base, icaltimetype s, icaldurationtype length, const char* uid,
                     bool recurring) {
    Moment m;
    if (!Local(s, "its start", m)) return false;
    ReadAppt a{base, uid, recurring, line_};
    if (s.is_date) {
      int days = std::max(1, icaldurationtype_as_int(length) / kSecondsPerDay);
      for (int d = 0; d < days && !full(); ++d) {
        if (m.day + d > kLastDay) break;
        a.record.SetDate(m.day + d);
        a.record.SetStartTime(window_.day_start);
        a.record.SetEndTime(window_.day_end);
        content_.appts.push_back(a);
      }
      return true;
    }
    Moment e = LocalMoment(icaltime_add(s, length));
    a.record.SetDate(m.day);
    a.record.SetStartTime(m.time);
    a.record.SetEndTime(e.time == NoTime ? m.time : e.time);
    content_.appts.push_back(a);
    return true;
  }

  // An item that would go past kMaxCalendarItems marks the reader full.
  bool full() {
    if (content_.appts.size() + content_.todos.size() < kMaxCalendarItems) return false;
    full_line_ = full_line_ != 0 ? full_line_ : line_;
    return true;
  }

  void ReadTodoItem(icalcomponent* c) {
    ReadTodo t{TodoRecord(), Uid(c), line_};
    TodoRecord& r = t.record;
    r.SetTag("CMP");
    r.SetItem(Text(icalcomponent_get_summary(c), TodoRecord::kItemMax, "Item"));
    r.SetProject(Category(c, TodoRecord::kProjectMax));
    Moment m;
    icaltimetype due = icalcomponent_get_due(c);
    r.SetDueDate(NoDate);
    if (!icaltime_is_null_time(due)) {
      if (!Local(due, "its DUE", m)) return;
      r.SetDueDate(m.day);
    }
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
    r.SetDone(icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED ||
              icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY) != nullptr);
    if (full()) return;
    content_.todos.push_back(std::move(t));
  }

 public:
  // The line of the first item that did not fit (0: all fitted).
  size_t full_line() const { return full_line_; }

  // Once every item is read (an override may come before its rule): each
  // occurrence an override of the same UID names is removed; the override's
  // own copy stays, as one of the rule's copies (read-only in a sync,
  // counted among its occurrences, kept only within the window). An
  // override whose rule is not in the text stays a single item, still
  // marked as a copy of a rule.
  void ReplaceOverriddenOccurrences() {
    if (overrides_.empty()) return;
    std::vector<ReadAppt>& appts = content_.appts;
    std::vector<bool> drop(appts.size(), false);
    size_t dropped = 0, kept = 0;
    for (const Override& o : overrides_) {
      const auto rule = rules_.find(o.uid);
      for (size_t i = o.first; i < o.first + o.count; ++i) appts[i].recurring = true;
      if (o.uid.empty() || rule == rules_.end()) continue;
      for (const Made& m : rule->second) {
        if (!SameStart(o.id, m.key)) continue;
        for (size_t i = m.first; i < m.first + m.count; ++i) {
          dropped += drop[i] ? 0 : 1;
          drop[i] = true;
        }
      }
      const bool inside = o.count > 0 && appts[o.first].record.Date() >= window_.from &&
                          appts[o.first].record.Date() <= window_.to;
      for (size_t i = o.first; i < o.first + o.count; ++i) {
        if (inside) ++kept;
        drop[i] = drop[i] || !inside;
      }
    }
    content_.occurrences = content_.occurrences + kept - dropped;
    size_t to = 0;
    for (size_t i = 0; i < appts.size(); ++i) {
      if (drop[i]) continue;
      if (to != i) appts[to] = std::move(appts[i]);
      ++to;
    }
    appts.resize(to);
  }

 private:

  // The appointments [first, first + count) of content_.appts made from one
  // start: an occurrence of a rule, or an override (count 0 if cancelled).
  struct Made {
    StartKey key;
    size_t first = 0, count = 0;
  };
  struct Override {
    std::string uid;
    StartKey id;
    size_t first = 0, count = 0;
  };

  const CalendarWindow& window_;
  CalendarContent& content_;
  std::vector<InputFault>& faults_;
  size_t line_ = 0;
  size_t full_line_ = 0;
  std::map<std::string, std::vector<Made>> rules_;  // by UID
  std::vector<Override> overrides_;
};

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The time zones of calendar `n`, as a VCALENDAR for the items to be read in.
Component ZonesOf(const Outline& outline, size_t n) {
  std::string zones = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//calvdb//EN\r\n";
  if (auto z = outline.zones.find(n); z != outline.zones.end()) zones += z->second;
  return Component(icalparser_parse_string((zones + "END:VCALENDAR\r\n").c_str()));
}

}  // namespace

bool ReadICalendar(std::string_view utf8, const CalendarWindow& window, CalendarContent& content,
                   std::vector<InputFault>& faults) {
  TextLines lines(utf8);
  return ReadICalendar(lines, window, content, faults);
}

// Two passes over the input: the first checks it whole and keeps its time
// zones, the second hands each item alone to the library, inside a
// calendar of its file's time zones, and frees it once read: neither the
// input nor more than one item is ever held.
bool ReadICalendar(LineSource& lines, const CalendarWindow& window, CalendarContent& content,
                   std::vector<InputFault>& faults) {
  size_t before = faults.size();
  Outline outline;
  if (!CheckOutline(lines, outline, faults)) return false;
  if (!lines.Rewind()) {
    faults.push_back(lines.Failure());
    return false;
  }
  icalerror_set_errors_are_fatal(0);
  ItemReader reader(window, content, faults);
  // One appointment an event as a rule: no regrowth of the largest vector.
  content.appts.reserve(content.appts.size() + std::min(outline.items, kMaxCalendarItems));
  Component calendar;
  bool bad_calendar = false;
  size_t rest = 0;  // items from the one that did not fit on
  const auto begin = [&](size_t n) {
    if (reader.full_line() != 0) return true;
    calendar = ZonesOf(outline, n);
    if (!calendar) {
      bad_calendar = true;
      return false;
    }
    return true;
  };
  const auto keep = [&](const std::string& what) {
    return reader.full_line() == 0 && (what == "VEVENT" || what == "VTODO");
  };
  const auto piece = [&](Piece& p) {
    if (p.what != "VEVENT" && p.what != "VTODO") return true;
    if (reader.full_line() != 0) {
      ++rest;
      return true;
    }
    icalcomponent* c = icalparser_parse_string(p.text.c_str());
    if (c == nullptr) {
      faults.push_back({p.line, "not an iCalendar component"});
      return true;
    }
    icalcomponent_add_component(calendar.get(), c);
    reader.Read(c, p.line);
    icalcomponent_remove_component(calendar.get(), c);
    icalcomponent_free(c);
    if (reader.full_line() != 0) rest = 1;
    return true;
  };
  std::vector<InputFault> walk_faults;
  if (!Walk(lines, walk_faults, begin, keep, piece)) {
    if (bad_calendar) {
      faults.push_back({1, "not an iCalendar file"});
    } else {
      faults.insert(faults.end(), walk_faults.begin(), walk_faults.end());
    }
    return false;
  }
  reader.ReplaceOverriddenOccurrences();
  if (size_t at = reader.full_line(); at != 0) {
    faults.push_back({at, "the file holds more than " + std::to_string(kMaxCalendarItems) +
                              " items (appointments and things to do); from this one on, " +
                              std::to_string(rest) + " are not read"});
  }
  return faults.size() == before;
}

}  // namespace calvora::interchange
