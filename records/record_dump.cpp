#include "records/record_dump.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "datetime/text.h"
#include "platform/bytes.h"
#include "platform/cp437.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/name_record.h"
#include "records/project_record.h"
#include "records/todo_record.h"

namespace calvora {
namespace {

std::string Hex(uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {'\\', 'x', kDigits[b >> 4], kDigits[b & 15]};
}

// A sort key's four bytes, most significant first.
int32_t SortKeyValue(std::string_view four) {
  uint32_t v = 0;
  for (char c : four) v = (v << 8) | static_cast<uint8_t>(c);
  return static_cast<int32_t>(v);
}

std::string YesNo(bool b) { return b ? "yes" : "no"; }

using Row = std::vector<std::string>;

Row ApptRow(const ApptRecord& r) {
  return {DumpStamp(r.Stamp()),     DumpDate(r.Date()),    DumpText(r.Tag()),
          DumpTime(r.StartTime()),  DumpTime(r.EndTime()), DumpText(r.Project()),
          DumpText(r.With()),       DumpText(r.Topic()),   DumpText(r.Location())};
}

Row DailyLogRow(const DailyLogRecord& r) {
  return {DumpStamp(r.Stamp()),    DumpDate(r.Date()),    DumpText(r.Tag()),
          DumpTime(r.StartTime()), DumpTime(r.EndTime()), DumpText(r.Project()),
          DumpText(r.Task()),      YesNo(r.Billable())};
}

Row ExpenseRow(const ExpenseRecord& r) {
  return {DumpStamp(r.Stamp()),         DumpDate(r.Date()),   DumpText(r.Tag()),
          RealToText(r.Amount(), 0, 2), DumpText(r.Note()),   DumpText(r.Project()),
          YesNo(r.Billable()),          std::to_string(r.Category())};
}

Row TodoRow(const TodoRecord& r) {
  return {DumpStamp(r.Stamp()),  DumpDate(r.Date()), DumpText(r.Tag()),
          DumpDate(r.DueDate()), YesNo(r.Done()),    DumpText(r.Item()),
          DumpText(r.Project())};
}

Row ProjectRow(const ProjectRecord& r) {
  return {DumpText(r.Code()), DumpText(r.Name()), DumpText(r.Remark()),
          DumpText(r.Manager()), DumpDate(r.DueDate())};
}

Row NameRow(const NameRecord& r) {
  Row row = {DumpStamp(r.Stamp()), DumpText(r.Tag()), DumpText(r.Name()),
             DumpText(r.SortName())};
  for (int n = 1; n <= NameRecord::kFreeTexts; ++n) row.push_back(DumpText(r.FreeText(n)));
  return row;
}

// ---- One line into one buffer (calvdb dump) ----------------------------------
// Each table's columns as kinds and offsets, formatted straight from the
// record bytes into the caller's line: no field is a string of its own.

enum class Col : uint8_t { Stamp, Text, Date, Time, Amount, YesNo, Byte };
struct Column {
  Col kind;
  uint16_t offset;
  uint16_t max = 0;  // Text, Stamp: the field's maximum length
};

using A = ApptRecord;
using L = DailyLogRecord;
using E = ExpenseRecord;
using T = TodoRecord;
using P = ProjectRecord;
using N = NameRecord;

constexpr Column kApptColumns[] = {
    {Col::Stamp, A::kStampOffset, A::kStampMax}, {Col::Date, A::kDateOffset},
    {Col::Text, A::kTagOffset, A::kTagMax},      {Col::Time, A::kStartTimeOffset},
    {Col::Time, A::kEndTimeOffset},              {Col::Text, A::kProjectOffset, A::kProjectMax},
    {Col::Text, A::kWithOffset, A::kWithMax},    {Col::Text, A::kTopicOffset, A::kTopicMax},
    {Col::Text, A::kLocationOffset, A::kLocationMax}};
constexpr Column kDailyLogColumns[] = {
    {Col::Stamp, L::kStampOffset, L::kStampMax}, {Col::Date, L::kDateOffset},
    {Col::Text, L::kTagOffset, L::kTagMax},      {Col::Time, L::kStartTimeOffset},
    {Col::Time, L::kEndTimeOffset},              {Col::Text, L::kProjectOffset, L::kProjectMax},
    {Col::Text, L::kTaskOffset, L::kTaskMax},    {Col::YesNo, L::kBillableOffset}};
constexpr Column kExpenseColumns[] = {
    {Col::Stamp, E::kStampOffset, E::kStampMax}, {Col::Date, E::kDateOffset},
    {Col::Text, E::kTagOffset, E::kTagMax},      {Col::Amount, E::kAmountOffset},
    {Col::Text, E::kNoteOffset, E::kNoteMax},    {Col::Text, E::kProjectOffset, E::kProjectMax},
    {Col::YesNo, E::kBillableOffset},            {Col::Byte, E::kCategoryOffset}};
constexpr Column kTodoColumns[] = {
    {Col::Stamp, T::kStampOffset, T::kStampMax}, {Col::Date, T::kDateOffset},
    {Col::Text, T::kTagOffset, T::kTagMax},      {Col::Date, T::kDueDateOffset},
    {Col::YesNo, T::kDoneOffset},                {Col::Text, T::kItemOffset, T::kItemMax},
    {Col::Text, T::kProjectOffset, T::kProjectMax}};
constexpr Column kProjectColumns[] = {
    {Col::Text, P::kCodeOffset, P::kCodeMax},       {Col::Text, P::kNameOffset, P::kNameMax},
    {Col::Text, P::kRemarkOffset, P::kRemarkMax},   {Col::Text, P::kManagerOffset, P::kManagerMax},
    {Col::Date, P::kDueDateOffset}};
constexpr Column kNameColumns[] = {
    {Col::Stamp, N::kStampOffset, N::kStampMax},
    {Col::Text, N::kTagOffset, N::kTagMax},
    {Col::Text, N::kNameOffset, N::kNameMax},
    {Col::Text, N::kSortNameOffset, N::kSortNameMax},
    {Col::Text, N::kTextOffset[0], N::kTextMax[0]},
    {Col::Text, N::kTextOffset[1], N::kTextMax[1]},
    {Col::Text, N::kTextOffset[2], N::kTextMax[2]},
    {Col::Text, N::kTextOffset[3], N::kTextMax[3]},
    {Col::Text, N::kTextOffset[4], N::kTextMax[4]},
    {Col::Text, N::kTextOffset[5], N::kTextMax[5]},
    {Col::Text, N::kTextOffset[6], N::kTextMax[6]}};

std::span<const Column> ColumnsOf(TableId id) {
  switch (id) {
    case TableId::Appts: return kApptColumns;
    case TableId::DailyLog: return kDailyLogColumns;
    case TableId::Expense: return kExpenseColumns;
    case TableId::Todo:
    case TableId::Done: return kTodoColumns;
    case TableId::Projects: return kProjectColumns;
    case TableId::Names: return kNameColumns;
  }
  return {};
}

std::string_view FieldText(std::span<const uint8_t> rec, const Column& c) {
  const size_t n = std::min<size_t>(rec[c.offset], c.max);
  return {reinterpret_cast<const char*>(rec.data() + c.offset + 1), n};
}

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

void AppendColumn(std::string& out, std::span<const uint8_t> rec, const Column& c) {
  switch (c.kind) {
    case Col::Text: AppendDumpText(out, FieldText(rec, c)); return;
    case Col::Stamp: {
      const std::string_view stamp = FieldText(rec, c);
      const DayNumber d = stamp.size() == 11 ? SortKeyValue(stamp.substr(3, 4)) : -1;
      const DaySeconds t = stamp.size() == 11 ? SortKeyValue(stamp.substr(7, 4)) : -1;
      bool usual = stamp.size() == 11 && d >= 0 && d <= kLastDay && t >= 0 && t < kSecondsPerDay;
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
    case Col::Date: AppendDate(out, get_i32le(rec.data() + c.offset)); return;
    case Col::Time: AppendTime(out, get_i32le(rec.data() + c.offset)); return;
    case Col::Amount: out += RealToText(Real6ToDouble(rec.data() + c.offset), 0, 2); return;
    case Col::YesNo: out += rec[c.offset] != 0 ? "yes" : "no"; return;
    case Col::Byte: AppendDigits(out, rec[c.offset], 1); return;
  }
}

template <class R>
R Load(std::span<const uint8_t> bytes) {
  R r;
  r.Assign(bytes);
  return r;
}

}  // namespace

std::vector<std::string> DumpFieldNames(TableId id) {
  switch (id) {
    case TableId::Appts:
      return {"Stamp", "Date", "Tag", "StartTime", "EndTime", "Project", "With", "Topic",
              "Location"};
    case TableId::DailyLog:
      return {"Stamp", "Date", "Tag", "StartTime", "EndTime", "Project", "Task", "Billable"};
    case TableId::Expense:
      return {"Stamp", "Date", "Tag", "Amount", "Note", "Project", "Billable", "Category"};
    case TableId::Todo:
    case TableId::Done:
      return {"Stamp", "Date", "Tag", "DueDate", "Done", "Item", "Project"};
    case TableId::Projects:
      return {"Code", "Name", "Remark", "Manager", "DueDate"};
    case TableId::Names:
      return {"Stamp", "Tag",   "Name",  "SortName", "Text1", "Text2",
              "Text3", "Text4", "Text5", "Text6",    "Text7"};
  }
  return {};
}

std::vector<std::string> DumpFields(TableId id, std::span<const uint8_t> record) {
  if (record.size() < TableDefOf(id).record_length) return {};
  switch (id) {
    case TableId::Appts: return ApptRow(Load<ApptRecord>(record));
    case TableId::DailyLog: return DailyLogRow(Load<DailyLogRecord>(record));
    case TableId::Expense: return ExpenseRow(Load<ExpenseRecord>(record));
    case TableId::Todo:
    case TableId::Done: return TodoRow(Load<TodoRecord>(record));
    case TableId::Projects: return ProjectRow(Load<ProjectRecord>(record));
    case TableId::Names: return NameRow(Load<NameRecord>(record));
  }
  return {};
}

void AppendDumpLine(TableId id, uint32_t record_number, std::span<const uint8_t> record,
                    std::string& line) {
  char number[16];
  const auto end = std::to_chars(number, number + sizeof number, record_number).ptr;
  line.append(number, end);
  if (record.size() < TableDefOf(id).record_length) return;
  for (const Column& c : ColumnsOf(id)) {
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
  DayNumber d = SortKeyValue(stamp.substr(3, 4));
  DaySeconds t = SortKeyValue(stamp.substr(7, 4));
  bool printable = true;
  for (char c : tag) printable = printable && c > ' ' && c < 0x7F;
  if (!printable || d < 0 || d > kLastDay || t < 0 || t >= kSecondsPerDay) {
    return DumpKeyText(stamp);
  }
  return std::string(tag) + " " + DumpDate(d) + " " + DumpTime(t);
}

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

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back('\t');
    line += fields[i];
  }
  return line;
}

}  // namespace calvora
