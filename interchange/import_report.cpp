/*
 * Builds the one-line summary of an import: the added, updated, skipped and refused totals are
 * given even when zero, while each later clause opens with "; " and is left out when its counters
 * are zero.
 */
#include "interchange/import_report.h"

namespace calvora::interchange {
namespace {

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ReportLine(const ImportReport& r, bool dry_run) {
  // The verb stands before each number in a dry run and after it otherwise, so the literals
  // between the numbers differ: 2, 0 and 1 give "would add 2, update 0, skip 1" or "2 added, 0
  // updated, 1 skipped".
  std::string line = std::string(dry_run ? "would add " : "") + std::to_string(r.added) +
                     (dry_run ? ", update " : " added, ") + std::to_string(r.updated) +
                     (dry_run ? ", skip " : " updated, ") + std::to_string(r.same + r.kept) +
                     (dry_run ? "" : " skipped");
  if (r.same + r.kept > 0) {
    line += " (";
    if (r.same > 0) line += std::to_string(r.same) + " already there";
    if (r.same > 0 && r.kept > 0) line += ", ";
    if (r.kept > 0) line += std::to_string(r.kept) + " changed, kept without --update";
    line += ")";
  }
  line += ", " + std::to_string(r.refused) + " refused";
  if (r.counts.cut > 0) line += "; " + Count(r.counts.cut, "text", "texts") + " cut to its field";
  if (r.counts.replaced > 0) {
    line += "; " + Count(r.counts.replaced, "text", "texts") +
            " with characters CP437 lacks (given their nearest ASCII form)";
  }
  // The window is read only when something recurred, as its ends default to NoDate.
  if (r.recurring > 0) {
    line += "; " + Count(r.occurrences, "appointment", "appointments") + " made from " +
            Count(r.recurring, "recurring event", "recurring events") + " within " +
            FormatDate("yyyy-mm-dd", r.window_from) + " to " + FormatDate("yyyy-mm-dd", r.window_to);
  }
  if (!r.counts.not_carried.empty()) {
    line += "; not carried:";
    bool first = true;
    for (const auto& [name, n] : r.counts.not_carried) {
      line += std::string(first ? " " : ", ") + std::to_string(n) + " " + name;
      first = false;
    }
  }
  if (r.counts.unknown > 0) {
    line += "; " + Count(r.counts.unknown, "text", "texts") + " with characters nothing fits (shown as \"?\")";
  }
  return line;
}

}  // namespace calvora::interchange
