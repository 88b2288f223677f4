// Writes what an iCalendar file held into APPTS, TODO and DONE.
//
// Identity: an item whose UID is one of ours (record_uid.h) is the record
// with that Stamp: unchanged it is skipped, changed it is rewritten only
// with `update`; a UID of ours whose record is gone is added again under its
// own Stamp. Any other item is skipped when a record with the same date,
// times and topic (a thing to do: the same item and due date) is already
// there, so importing a file twice adds nothing the second time.
//
// Everything is decided before the first write; then each record is written
// in its own table frame. A dry run decides and writes nothing.
#pragma once
#include "interchange/ical_reader.h"
#include "interchange/import_report.h"
#include "store/store.h"

namespace calvora::interchange {

struct ImportOptions {
  bool update = false;
  bool dry_run = false;
};

// OUT: report (added, updated, skipped). A failed store operation stops the
// writing and is returned; the records written before it stay.
StoreStatus ImportCalendar(const CalendarContent& content, const ImportOptions& options,
                           ImportReport& report);

}  // namespace calvora::interchange
