#include "interchange/hledger_writer.h"

#include <cmath>
#include <cstdio>

#include "interchange/csv_tables.h"
#include "interchange/planner_text.h"
#include "interchange/record_uid.h"

namespace calvora::interchange {
namespace {

// A journal text on one line: its comment and tag separators made harmless.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == ';' || c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

// A tag value ends at a comma.
std::string TagValue(std::string text) {
  for (char& c : text) {
    if (c == ',' || c == ';' || c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

// An account name: no "  " (it would end the name), no ';'.
std::string AccountPart(std::string text) {
  text = OneLine(text);
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

std::string Amount(double v) {
  char buf[64];
  if (std::fabs(v * 100 - std::round(v * 100)) < 1e-6 && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.2f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.12g", v);
  }
  return buf;
}

}  // namespace

std::string WriteJournal(std::span<const ExpenseRecord> expenses) {
  std::string out;
  for (const ExpenseRecord& e : expenses) {
    if (e.Date() < 0 || e.Date() > kLastDay) continue;  // no date to write it under
    std::string category = CategoryName(e.Category());
    std::string note = OneLine(ToOutsideText(e.Note()));
    out += FormatDate("yyyy-mm-dd", e.Date()) + " " + (note.empty() ? category : note);
    out += "  ; uid:" + UidOfStamp(TableId::Expense, e.Stamp());
    if (!e.Project().empty()) out += ", project:" + TagValue(ToOutsideText(e.Project()));
    if (e.Billable()) out += ", billable:";
    out += "\n    expenses:" + AccountPart(category) + "  " + Amount(e.Amount()) + "\n    assets:cash\n\n";
  }
  return out;
}

}  // namespace calvora::interchange
