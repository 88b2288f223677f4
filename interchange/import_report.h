// What an import did (or, for a dry run, would do) with one file.
#pragma once
#include <cstddef>
#include <string>

#include "datetime/datetime.h"
#include "interchange/planner_text.h"

namespace calvora::interchange {

struct ImportReport {
  size_t added = 0;
  size_t updated = 0;
  size_t same = 0;     // skipped: already in the table as it stands
  size_t kept = 0;     // skipped: in the table but different; --update changes it
  size_t refused = 0;  // faults that stopped the file
  TextCounts counts;
  // Recurring events (iCalendar): how many rules gave how many single
  // appointments, within the window [from, to].
  size_t recurring = 0;
  size_t occurrences = 0;
  DayNumber window_from = NoDate, window_to = NoDate;
};

// One line, e.g. "2 added, 0 updated, 1 skipped (1 already there),
// 0 refused; 1 text cut to its field".
std::string ReportLine(const ImportReport& r, bool dry_run);

}  // namespace calvora::interchange
