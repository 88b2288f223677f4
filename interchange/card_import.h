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
StoreStatus ImportCards(CardContent& content, const ImportOptions& options, ImportReport& report);

// After ImportCards: the telephones' types of the records it gave a stamp,
// kept in CALVORA.TEL (tel_types.h) for the export; the entries of records
// no longer in NAMES are forgotten. A damaged file is left
// as it is (the export writes defaults where its entries are lost). OUT:
// why ("CALVORA.TEL line 3: ..."), on failure.
bool KeepTelTypes(const CardContent& content, std::string& why);

}  // namespace calvora::interchange
