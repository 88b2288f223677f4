#include "interchange/card_import.h"

#include <algorithm>
#include <functional>

#include "interchange/record_uid.h"
#include "interchange/table_records.h"

namespace calvora::interchange {
namespace {

// What NAMES holds after the import, told by the import itself (the table
// was held locked from its reading to the end of the batch): the records it
// read, with its own updates, and the cards it added, each of which got a
// stamp of its own when it was written.
void KeepTelTypes(const CardContent& content, const RecordImport<NameRecord>& names, std::string& why) {
  std::vector<std::string> added;
  for (const ReadName& n : content.names) {
    if (!n.record.Stamp().empty() && names.Stored(n.record.Stamp()) == nullptr) added.push_back(n.record.Stamp());
  }
  std::sort(added.begin(), added.end());
  const auto there = [&](const std::string& stamp) {
    return names.Stored(stamp) != nullptr || std::binary_search(added.begin(), added.end(), stamp);
  };
  const auto each = [&](const std::function<void(const WrittenTel&)>& put) {
    WrittenTel w;
    for (const ReadName& n : content.names) {
      w.stamp = n.record.Stamp();
      if (w.stamp.empty()) continue;  // the same as a record there already
      const NameRecord* stored = names.Stored(w.stamp);
      // A card kept unchanged (no --update) leaves the stored numbers' entries.
      for (int i = 0; i < 2; ++i) {
        w.number = n.record.FreeText(6 + i);
        if (stored != nullptr && stored->FreeText(6 + i) != w.number) continue;
        w.field = 6 + i;
        w.types = n.tel_types[static_cast<size_t>(i)];
        put(w);
      }
    }
  };
  if (!UpdateTelTypes(each, there, why) && why.empty()) why = "CALVORA.TEL cannot be written";
}

}  // namespace

StoreStatus ImportCards(CardContent& content, const ImportOptions& options, ImportReport& report,
                        std::string& tel_types_fault) {
  tel_types_fault.clear();
  report.counts = content.counts;
  RecordImport<NameRecord> names(options, report);
  ImportTables tables;
  StoreStatus s = names.Read(tables, TableId::Names);
  if (!s.ok()) return s;
  for (ReadName& n : content.names) {
    names.Decide(n.record, StampOfUid(TableId::Names, n.uid), TableId::Names);
  }
  s = names.Write(tables);
  if (s.ok()) s = tables.Finish();
  if (s.ok() && !options.dry_run) KeepTelTypes(content, names, tel_types_fault);
  return s;
}

}  // namespace calvora::interchange
