#include "agenda/agenda_format.h"

#include <cstdio>

#include "platform/cp437.h"
#include "records/record_dump.h"

namespace calvora {
namespace {

constexpr const char* kEnDash = "\xE2\x80\x93";
constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr size_t kTimeColumn = 11;

// Pads a UTF-8 text with blanks to `columns` code points.
std::string PadColumns(std::string s, size_t columns) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  if (n < columns) s.append(columns - n, ' ');
  return s;
}

std::string TimeColumn(const AgendaEntry& e, DayNumber shown_day) {
  std::string t = e.date < shown_day ? std::string("    ") + kEllipsis : ClockText(e.start);
  if (e.end != NoTime && e.end != e.start) {
    t += kEnDash + ClockText(e.end);
    if (e.EndsNextDay() && e.date >= shown_day) t += "+1";
  }
  return PadColumns(t, kTimeColumn) + "  ";
}

void JsonString(std::string& out, const std::string& utf8) {
  out += '"';
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void JsonField(std::string& out, const char* name, const std::string& utf8) {
  out += out.size() > 1 ? ",\"" : "\"";
  out += name;
  out += "\":";
  JsonString(out, utf8);
}

void JsonTime(std::string& out, const char* name, DaySeconds t) {
  if (t == NoTime) {
    out += std::string(",\"") + name + "\":null";
  } else {
    JsonField(out, name, ClockText(t));
  }
}

}  // namespace

std::string AgendaText(const std::string& cp437) {
  std::string plain = cp437;
  for (char& c : plain) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return cp437ToTerminal(plain, true);
}

std::string ClockText(DaySeconds t) {
  if (t == NoTime || t < 0) return "";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t / 3600 % 100, t / 60 % 60);
  return buf;
}

std::string IsoDate(DayNumber day) {
  const DateParts d = SplitDayNumber(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string FitColumns(const std::string& utf8, size_t width) {
  size_t n = 0, cut = std::string::npos;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (n + 1 == width) cut = i;
    if (++n > width) return utf8.substr(0, cut) + kEllipsis;
  }
  return utf8;
}

std::string AgendaDayHeading(DayNumber day) {
  const int wd = WeekdayOf(day);
  return (wd < 7 ? DayNames[static_cast<size_t>(wd)] + " " : "") + FormatDate("mm/dd/yy", day);
}

std::string AgendaTextLine(const AgendaEntry& e, DayNumber shown_day, size_t width) {
  std::string line;
  if (e.kind == AgendaEntry::Kind::ToDo) {
    line = PadColumns("to do", kTimeColumn) + "  " + AgendaText(e.topic);
  } else {
    line = TimeColumn(e, shown_day) + AgendaText(e.topic);
    if (!e.location.empty()) line += "  @" + AgendaText(e.location);
    if (!e.with.empty()) line += "  (" + AgendaText(e.with) + ")";
  }
  if (!e.project.empty()) line += "  [" + AgendaText(e.project) + "]";
  if (e.kind == AgendaEntry::Kind::ToDo) {
    line += e.date == shown_day ? "  (due today)" : "  (due " + FormatDate("mm/dd/yy", e.date) + ")";
  }
  return FitColumns(line, width);
}

std::string AgendaJsonLine(const AgendaEntry& e) {
  std::string out = "{";
  if (e.kind == AgendaEntry::Kind::ToDo) {
    JsonField(out, "kind", "todo");
    JsonField(out, "due", IsoDate(e.date));
    JsonField(out, "item", AgendaText(e.topic));
  } else {
    JsonField(out, "kind", "appointment");
    JsonField(out, "date", IsoDate(e.date));
    JsonTime(out, "start", e.start);
    JsonTime(out, "end", e.end);
    JsonField(out, "end_date", IsoDate(e.EndsNextDay() ? e.date + 1 : e.date));
    JsonField(out, "topic", AgendaText(e.topic));
    JsonField(out, "location", AgendaText(e.location));
    JsonField(out, "with", AgendaText(e.with));
  }
  JsonField(out, "project", AgendaText(e.project));
  JsonField(out, "id", AgendaText(DumpStamp(e.stamp)));
  return out + "}";
}

}  // namespace calvora
