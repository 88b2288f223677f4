#include "records/record_dump.h"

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
  char buf[5];
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  return buf;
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

std::string DumpText(std::string_view cp437) {
  std::string out;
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
  return out;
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
