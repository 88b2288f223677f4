#include "interchange/card_import.h"

#include "interchange/record_uid.h"

namespace calvora::interchange {

StoreStatus ImportCards(CardContent& content, const ImportOptions& options, ImportReport& report) {
  report.counts = content.counts;
  RecordImport<NameRecord> names(options, report);
  ImportTables tables;
  StoreStatus s = names.Read(tables, TableId::Names);
  if (!s.ok()) return s;
  for (ReadName& n : content.names) {
    names.Decide(n.record, StampOfUid(TableId::Names, n.uid), TableId::Names);
  }
  s = names.Write(tables);
  return s.ok() ? tables.Finish() : s;
}

}  // namespace calvora::interchange
