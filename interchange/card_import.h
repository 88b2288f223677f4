// Writes what a vCard file held into NAMES (the rules of record_import.h;
// a UID of ours gives the Stamp).
#pragma once
#include "interchange/import_report.h"
#include "interchange/record_import.h"
#include "interchange/vcard_reader.h"
#include "store/store.h"

namespace calvora::interchange {

// OUT: report. A failed store operation stops the writing and is returned.
StoreStatus ImportCards(CardContent& content, const ImportOptions& options, ImportReport& report);

}  // namespace calvora::interchange
