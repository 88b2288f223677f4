// The agenda as UTF-8 text lines for people and as JSON lines for scripts.
//
// Text: "09:00–10:00  Budget review  @Room 4  (Kim)  [ACME]"; the time column
// is 11 wide and two blanks follow it ("09:00" alone when there is no end;
// "+1" after an end on the next day, "…" for the start of one that began the
// day before); things to do as "to do        Item  [Project]  (due 01/03/27)". Days of a span longer
// than one get a heading line ("Monday 01/04/27").
//
// JSON, one object a line, keys in this order:
//   {"kind":"appointment","date":"2027-01-04","start":"09:00","end":"10:00",
//    "end_date":"2027-01-04","topic":"..","location":"..","with":"..",
//    "project":"..","id":"CMP 01/04/2027 10:56:19"}
//   {"kind":"todo","due":"2027-01-03","item":"..","project":"..","id":".."}
// "start" and "end" are null when the record has no such time.
#pragma once
#include <cstddef>
#include <string>

#include "agenda/agenda_entry.h"

namespace calvora {

// One entry as a text line, as shown under the heading of `shown_day`,
// cut to `width` columns (with "…" at the cut).
std::string AgendaTextLine(const AgendaEntry& e, DayNumber shown_day, size_t width);
std::string AgendaJsonLine(const AgendaEntry& e);
// "Monday 01/04/27".
std::string AgendaDayHeading(DayNumber day);

// A CP437 field as UTF-8, control characters as blanks.
std::string AgendaText(const std::string& cp437);
// "09:00"; "" for NoTime.
std::string ClockText(DaySeconds t);
// "2027-01-04".
std::string IsoDate(DayNumber day);
// `utf8` cut to at most `width` code points, the last one "…" when cut.
std::string FitColumns(const std::string& utf8, size_t width);

}  // namespace calvora
