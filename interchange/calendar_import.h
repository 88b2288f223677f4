// Writes what an iCalendar file held into APPTS, TODO and DONE (the rules
// of record_import.h). An item whose UID is one of ours (record_uid.h) has
// that Stamp for identity; the occurrences of a recurring event have none.
// A thing to do goes to DONE when done, else to TODO; an update moves it.
#pragma once
#include "interchange/ical_reader.h"
#include "interchange/import_report.h"
#include "interchange/record_import.h"
#include "store/store.h"

namespace calvora::interchange {

// The records of `content` are moved out (it keeps their UIDs and lines).
// OUT: report (added, updated, skipped). A failed store operation stops the
// writing and is returned; the records written before it stay.
StoreStatus ImportCalendar(CalendarContent& content, const ImportOptions& options,
                           ImportReport& report);

}  // namespace calvora::interchange
