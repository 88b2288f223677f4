/*
 * Turns stored record bytes into escaped, tab-separated text, guided by the column list of the
 * table's definition. DumpFields and AppendDumpLine both send each column through AppendColumn, so
 * a change there reaches both outputs. The Dump functions for single dates, times and stamps take
 * separate formatting paths but follow the same range rules, so the two sets have to be changed
 * together. No state is kept between calls; the Append functions add to the caller's string and
 * leave its earlier content in place.
 */
#include "records/record_dump.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "datetime/real6.h"
#include "datetime/text.h"
#include "platform/bytes.h"
#include "platform/cp437.h"

namespace calvora {
namespace {

std::string Hex(uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {'\\', 'x', kDigits[b >> 4], kDigits[b & 15]};
}

// A sort key's four bytes, most significant first.
int32_t SortKeyValue(std::string_view four) {
  // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended over the bytes
  // already shifted in. Bytes 00 02 2F 47 give 143175.
  uint32_t v = 0;
  for (char c : four) v = (v << 8) | static_cast<uint8_t>(c);
  return static_cast<int32_t>(v);
}

// ---- Columns formatted straight from the record bytes -------------------------
// Into the caller's buffer: no field is a string of its own.

std::string_view FieldText(std::span<const uint8_t> rec, const FieldColumn& c) {
  // The stored length is capped at the column's maximum, so a damaged length byte can't pull in
  // the next field. The view points into rec and is valid only as long as those bytes are.
  const size_t n = std::min<size_t>(rec[c.offset], c.max);
  return {reinterpret_cast<const char*>(rec.data() + c.offset + 1), n};
}

// Collects digits lowest first, then pushes them out in reverse. The do loop writes a digit even
// for 0, and width pads with zeros: 7 at width 2 gives "07". v must not be negative, and width
// must not exceed the 12 bytes of buf.
void AppendDigits(std::string& out, int v, int width) {
  char buf[12];
  int i = 0;
  do {
    buf[i++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 || i < width);
  while (i > 0) out.push_back(buf[--i]);
}

void AppendDate(std::string& out, DayNumber d) {
  // NoDate has to be tested before the range check, which would otherwise print it as a raw
  // negative number.
  if (d == NoDate) return;
  if (d < 0 || d > kLastDay) {
    out += std::to_string(d);
    return;
  }
  const DateParts p = SplitDayNumber(d);
  AppendDigits(out, p.month, 2);
  out.push_back('/');
  AppendDigits(out, p.day, 2);
  out.push_back('/');
  AppendDigits(out, p.year, 4);
}

void AppendTime(std::string& out, DaySeconds t) {
  if (t == NoTime) return;
  if (t < 0 || t >= kSecondsPerDay) {
    out += std::to_string(t);
    return;
  }
  const TimeParts p = SplitSeconds(t);
  AppendDigits(out, p.hours, 2);
  out.push_back(':');
  AppendDigits(out, p.minutes, 2);
  out.push_back(':');
  AppendDigits(out, p.seconds, 2);
}

void AppendColumn(std::string& out, std::span<const uint8_t> rec, const FieldColumn& c) {
  switch (c.kind) {
    case FieldKind::Text: AppendDumpText(out, FieldText(rec, c)); return;
    case FieldKind::Stamp: {
      const std::string_view stamp = FieldText(rec, c);
      // The size test guards substr, which throws when its start lies past the end. The -1 used
      // instead fails the range check below.
      const DayNumber d = stamp.size() == 11 ? SortKeyValue(stamp.substr(3, 4)) : -1;
      const DaySeconds t = stamp.size() == 11 ? SortKeyValue(stamp.substr(7, 4)) : -1;
      bool usual = stamp.size() == 11 && d >= 0 && d <= kLastDay && t >= 0 && t < kSecondsPerDay;
      // Bytes from 0x80 up fail this test whether char is signed or not: they are either negative
      // or above 0x7F.
      for (size_t i = 0; usual && i < 3; ++i) usual = stamp[i] > ' ' && stamp[i] < 0x7F;
      if (!usual) {
        out += DumpKeyText(stamp);
        return;
      }
      out.append(stamp.substr(0, 3));
      out.push_back(' ');
      AppendDate(out, d);
      out.push_back(' ');
      AppendTime(out, t);
      return;
    }
    case FieldKind::Date: AppendDate(out, get_i32le(rec.data() + c.offset)); return;
    case FieldKind::Time: AppendTime(out, get_i32le(rec.data() + c.offset)); return;
    case FieldKind::Amount: out += RealToText(Real6ToDouble(rec.data() + c.offset), 0, 2); return;
    case FieldKind::YesNo: out += rec[c.offset] != 0 ? "yes" : "no"; return;
    case FieldKind::Byte: AppendDigits(out, rec[c.offset], 1); return;
  }
}

}  // namespace

std::vector<std::string> DumpFieldNames(TableId id) {
  std::vector<std::string> names;
  for (const FieldColumn& c : TableDefOf(id).columns) names.emplace_back(c.name);
  return names;
}

std::vector<std::string> DumpFields(TableId id, std::span<const uint8_t> record) {
  const TableDef& t = TableDefOf(id);
  // A short record gives no fields at all, not a partial row, as the column offsets are valid only
  // within the full length.
  if (record.size() < t.record_length) return {};
  std::vector<std::string> fields;
  fields.reserve(t.columns.size());
  for (const FieldColumn& c : t.columns) AppendColumn(fields.emplace_back(), record, c);
  return fields;
}

void AppendDumpLine(TableId id, uint32_t record_number, std::span<const uint8_t> record, std::string& line) {
  char number[16];
  // The result needs no error check: a 32-bit number has at most 10 digits and the buffer holds
  // 16.
  const auto end = std::to_chars(number, number + sizeof number, record_number).ptr;
  line.append(number, end);
  // Here the line keeps the record number already appended, with no tab after it.
  if (record.size() < TableDefOf(id).record_length) return;
  for (const FieldColumn& c : TableDefOf(id).columns) {
    line.push_back('\t');
    AppendColumn(line, record, c);
  }
}

std::string DumpText(std::string_view cp437) {
  std::string out;
  AppendDumpText(out, cp437);
  return out;
}

void AppendDumpText(std::string& out, std::string_view cp437) {
  for (char ch : cp437) {
    uint8_t b = static_cast<uint8_t>(ch);
    switch (b) {
      // Each continue moves on to the next character of the text, skipping the general handling
      // below the switch.
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    if (b < 0x20 || b == 0x7F) {
      out += Hex(b);
    } else if (b < 0x80) {
      out.push_back(ch);
    } else {
      appendUtf8(out, cp437ToUnicode(b));
    }
  }
}

std::string DumpDate(DayNumber d) {
  if (d == NoDate) return {};
  if (d < 0 || d > kLastDay) return std::to_string(d);
  return FormatDate("mm/dd/yyyy", d);
}

std::string DumpTime(DaySeconds t) {
  if (t == NoTime) return {};
  if (t < 0 || t >= kSecondsPerDay) return std::to_string(t);
  return FormatTime("hh:mm:ss", t);
}

std::string DumpStamp(std::string_view stamp) {
  // Tag (3 characters), DateSortKey, TimeSortKey.
  if (stamp.size() != 11) return DumpKeyText(stamp);
  std::string_view tag = stamp.substr(0, 3);
  // A sort key holding NoDate or NoTime is negative, so such a stamp is escaped as a whole, not
  // shown with an empty part.
  DayNumber d = SortKeyValue(stamp.substr(3, 4));
  DaySeconds t = SortKeyValue(stamp.substr(7, 4));
  bool printable = true;
  for (char c : tag) printable = printable && c > ' ' && c < 0x7F;
  if (!printable || d < 0 || d > kLastDay || t < 0 || t >= kSecondsPerDay) {
    return DumpKeyText(stamp);
  }
  return std::string(tag) + " " + DumpDate(d) + " " + DumpTime(t);
}

// Unlike AppendDumpText, this doesn't convert bytes from 0x80 up to UTF-8 and writes a tab as
// \x09: sort key bytes are numbers, not characters.
std::string DumpKeyText(std::string_view key) {
  std::string out;
  for (char ch : key) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out.push_back(ch);
    } else {
      out += Hex(b);
    }
  }
  return out;
}

// Adds no escaping of its own, so the fields must already be free of raw tabs for the columns to
// stay apart.
std::string JoinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back('\t');
    line += fields[i];
  }
  return line;
}

}  // namespace calvora
