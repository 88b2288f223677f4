#include "interchange/card_import.h"

#include "interchange/record_uid.h"

namespace calvora::interchange {

StoreStatus ImportCards(const CardContent& content, const ImportOptions& options, ImportReport& report) {
  report.counts = content.counts;
  RecordImport<NameRecord> names(options, report);
  StoreStatus s = names.Read(TableId::Names);
  if (!s.ok()) return s;
  for (const ReadName& n : content.names) {
    names.Decide(n.record, StampOfUid(TableId::Names, n.uid), TableId::Names);
  }
  return names.Write();
}

}  // namespace calvora::interchange
