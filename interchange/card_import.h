// Writes what a vCard file held into NAMES (the rules of record_import.h;
// a UID of ours gives the Stamp).
#pragma once
#include "interchange/import_report.h"
#include "interchange/record_import.h"
#include "interchange/tel_types.h"
#include "interchange/vcard_reader.h"
#include "store/store.h"

namespace calvora::interchange {

// OUT: report. A failed store operation stops the writing and is returned.
// After a whole import (not a dry run) the telephones' types of the cards
// written are kept in CALVORA.TEL (tel_types.h) for the export, and the
// entries of records no longer in NAMES forgotten; when that fails (a
// damaged file is left as it is, and the export writes defaults where its
// entries are lost) the import stands and `tel_types_fault` says why
// ("CALVORA.TEL line 3: ..."), else it is "".
StoreStatus ImportCards(CardContent& content, const ImportOptions& options, ImportReport& report,
                        std::string& tel_types_fault);

}  // namespace calvora::interchange
