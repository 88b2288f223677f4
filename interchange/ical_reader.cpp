#include "interchange/ical_reader.h"

#include <libical/ical.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>
#include <tuple>

namespace calvora::interchange {
namespace {

// ---- the content-line check -------------------------------------------------

// A component directly inside a VCALENDAR: its bytes and the line it begins on.
struct Piece {
  size_t calendar = 0;  // which VCALENDAR of the text (0, 1, ...)
  size_t begin = 0, end = 0;
  size_t line = 0;
};

struct Outline {
  size_t calendars = 0;
  std::vector<Piece> zones;  // VTIMEZONE
  std::vector<Piece> items;  // VEVENT and VTODO, in order
};

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

// The unfolded content lines of a text, one at a time: a fold (CRLF or LF
// and a blank or a tab) may come anywhere, also right after the name. A
// physical or unfolded line longer than the input limit is a fault.
class UnfoldedLines {
 public:
  UnfoldedLines(std::string_view text, std::vector<InputFault>& faults) : text_(text), faults_(faults) {}

  // The next non-empty content line. OUT: line (unfolded), number (of its
  // first physical line), begin and end (its bytes, line ends included).
  // False at the end of the text or at a fault.
  bool Next(std::string& line, size_t& number, size_t& begin, size_t& end) {
    std::string_view l;
    do {
      begin = pos_;
      if (!Physical(l)) return false;
    } while (l.empty());
    if (l[0] == ' ' || l[0] == '\t') return Fault("a folded line continues nothing");
    number = number_;
    line.assign(l);
    for (;;) {
      size_t at = pos_, before = number_;
      std::string_view more;
      if (!Physical(more)) {
        if (fault_) return false;
        break;
      }
      // Blank lines carry nothing: a fold after them still continues.
      while (more.empty() && Physical(more)) {
      }
      if (fault_) return false;
      if (more.empty() || (more[0] != ' ' && more[0] != '\t')) {
        pos_ = at;  // the next content line begins here
        number_ = before;
        break;
      }
      if (line.size() + more.size() - 1 > InputLineLimit()) {
        number_ = number;
        return Fault(LineTooLongText("content line"));
      }
      line.append(more.substr(1));
    }
    end = pos_;
    return true;
  }
  bool failed() const { return fault_; }

 private:
  bool Physical(std::string_view& l) {
    if (pos_ >= text_.size()) return false;
    size_t e = text_.find('\n', pos_);
    if (e == std::string_view::npos) e = text_.size();
    l = text_.substr(pos_, e - pos_);
    pos_ = e + 1;
    ++number_;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.size() > InputLineLimit()) return Fault(LineTooLongText());
    return true;
  }
  bool Fault(std::string text) {
    faults_.push_back({number_, std::move(text)});
    fault_ = true;
    return false;
  }

  std::string_view text_;
  std::vector<InputFault>& faults_;
  size_t pos_ = 0, number_ = 0;
  bool fault_ = false;
};

// Checks every unfolded content line (a name, then ';' or ':'), that BEGIN
// and END pair up, and that the text is one or more VCALENDAR objects; notes
// where each component directly inside a VCALENDAR lies.
bool CheckOutline(std::string_view text, Outline& outline, std::vector<InputFault>& faults) {
  std::vector<std::pair<std::string, size_t>> open;
  UnfoldedLines lines(text, faults);
  std::string l;
  size_t line = 0, begin = 0, end = 0;
  Piece piece;
  bool any = false;
  while (lines.Next(l, line, begin, end)) {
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
        if (open.size() == 1) piece = {outline.calendars, begin, 0, line};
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
        if (open.empty()) ++outline.calendars;
        piece.end = end;
        if (open.size() == 1 && (what == "VEVENT" || what == "VTODO")) outline.items.push_back(piece);
        if (open.size() == 1 && what == "VTIMEZONE") outline.zones.push_back(piece);
      }
    } else if (open.empty()) {
      faults.push_back({line, "a property outside a VCALENDAR"});
      return false;
    }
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

// ---- times ------------------------------------------------------------------

struct Moment {
  DayNumber day = NoDate;
  DaySeconds time = NoTime;  // NoTime for a date
};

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
        "DTSTAMP", "LAST-MODIFIED", "SEQUENCE",    "X-LIC-ERROR"};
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
    std::set<WallClock> seen;
    const auto take = [&](icaltimetype t) {
      Moment m = LocalMoment(t);
      if (m.day == NoDate || m.day < window_.from || m.day > window_.to) return;
      if (seen.insert(WallOf(t)).second) out.push_back(t);
    };
    take(start);
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
      if (!FollowRule(icalproperty_get_rrule(p), start, take)) return false;
    }
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
      icaldatetimeperiodtype r = icalproperty_get_rdate(p);
      icaltimetype t = icaltime_is_null_time(r.time) ? r.period.start : r.time;
      if (icaltime_is_null_time(t)) continue;
      if (!t.is_date && !icaltime_is_utc(t)) t.zone = start.zone;
      take(t);
    }
    std::set<WallClock> excluded, excluded_days;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
      icaltimetype x = icalproperty_get_exdate(p);
      if (icaltime_is_utc(x) && !icaltime_is_utc(start) && start.zone != nullptr) {
        x = icaltime_convert_to_zone(x, const_cast<icaltimezone*>(start.zone));
      }
      (x.is_date ? excluded_days : excluded).insert(WallOf(x));
    }
    std::erase_if(out, [&](icaltimetype t) {
      WallClock day = WallOf(t);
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
    if (rule.count == 0) {
      DateParts from = SplitDayNumber(window_.from > 0 ? window_.from - 1 : 0);
      icaltimetype jump = start;
      jump.year = from.year;
      jump.month = from.month;
      jump.day = from.day;
      if (icaltime_compare(jump, start) > 0) icalrecur_iterator_set_start(it.get(), jump);
    }
    for (size_t step = 0;; ++step) {
      if (step == kMaxRecurrenceSteps) {
        Fault("its RRULE gives too many occurrences to follow");
        return false;
      }
      icaltimetype t = icalrecur_iterator_next(it.get());
      if (icaltime_is_null_time(t)) return true;
      Moment m = LocalMoment(t);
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
    std::vector<icaltimetype> starts;
    bool recurring = Recurs(c);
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
    for (icaltimetype s : starts) {
      if (full()) break;
      if (!AddOccurrence(base, s, length, Uid(c), recurring)) break;
    }
    if (recurring) {
      ++content_.recurring;
      content_.occurrences += content_.appts.size() - before;
    }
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

 private:

  const CalendarWindow& window_;
  CalendarContent& content_;
  std::vector<InputFault>& faults_;
  size_t line_ = 0;
  size_t full_line_ = 0;
};

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// A checked piece for the library: its content lines unfolded, one a line,
// so that the library reads exactly what was checked.
std::string Bytes(std::string_view text, const Piece& p) {
  std::vector<InputFault> none;
  UnfoldedLines lines(text.substr(p.begin, p.end - p.begin), none);
  std::string out, line;
  size_t number = 0, begin = 0, end = 0;
  while (lines.Next(line, number, begin, end)) out += line + "\r\n";
  return out;
}

// The time zones of calendar `n`, as a VCALENDAR for the items to be read in.
Component ZonesOf(std::string_view text, const Outline& outline, size_t n) {
  std::string zones = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//calvdb//EN\r\n";
  for (const Piece& z : outline.zones) {
    if (z.calendar == n) zones += Bytes(text, z);
  }
  return Component(icalparser_parse_string((zones + "END:VCALENDAR\r\n").c_str()));
}

}  // namespace

// Each item is parsed alone, inside a calendar of its file's time zones, and
// freed once read: the library never holds more than one item.
bool ReadICalendar(std::string_view utf8, const CalendarWindow& window, CalendarContent& content,
                   std::vector<InputFault>& faults) {
  size_t before = faults.size();
  Outline outline;
  if (!CheckOutline(utf8, outline, faults)) return false;
  icalerror_set_errors_are_fatal(0);
  ItemReader reader(window, content, faults);
  // One appointment an event as a rule: no regrowth of the largest vector.
  content.appts.reserve(content.appts.size() + std::min(outline.items.size(), kMaxCalendarItems));
  size_t item = 0;
  for (size_t n = 0; n < outline.calendars && reader.full_line() == 0; ++n) {
    Component calendar = ZonesOf(utf8, outline, n);
    if (!calendar) {
      faults.push_back({1, "not an iCalendar file"});
      return false;
    }
    for (; item < outline.items.size() && outline.items[item].calendar == n; ++item) {
      const Piece& p = outline.items[item];
      icalcomponent* c = icalparser_parse_string(Bytes(utf8, p).c_str());
      if (c == nullptr) {
        faults.push_back({p.line, "not an iCalendar component"});
        continue;
      }
      icalcomponent_add_component(calendar.get(), c);
      reader.Read(c, p.line);
      icalcomponent_remove_component(calendar.get(), c);
      icalcomponent_free(c);
      if (reader.full_line() != 0) break;
    }
  }
  if (size_t at = reader.full_line(); at != 0) {
    size_t rest = 0;
    for (const Piece& p : outline.items) rest += p.line >= at ? 1 : 0;
    faults.push_back({at, "the file holds more than " + std::to_string(kMaxCalendarItems) +
                              " items (appointments and things to do); from this one on, " +
                              std::to_string(rest) + " are not read"});
  }
  return faults.size() == before;
}

}  // namespace calvora::interchange
