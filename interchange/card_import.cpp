#include "interchange/card_import.h"

#include <map>

#include "interchange/record_uid.h"
#include "interchange/table_records.h"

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

bool KeepTelTypes(const CardContent& content, std::string& why) {
  TelTypes book;
  std::vector<std::string> faults;
  if (!TelTypes::Load(kTelTypesName, book, faults)) {
    why = std::string(kTelTypesName) + " " + faults.front() +
          (faults.size() > 1 ? " (and " + std::to_string(faults.size() - 1) + " more)" : "") +
          "; it is left as it is, and these numbers' types are not kept";
    return false;
  }
  // Only what the table now holds: a card skipped (kept unchanged, or not
  // written) leaves the entries of the stored record as they are.
  std::vector<NameRecord> stored;
  if (StoreStatus s = ReadWholeTable(TableId::Names, stored); !s.ok()) {
    why = "the names cannot be read again; these numbers' types are not kept";
    return false;
  }
  std::map<std::string, const NameRecord*> by_stamp;
  for (const NameRecord& r : stored) by_stamp.emplace(r.Stamp(), &r);
  const TelTypes before = book;
  book.ForgetUnless([&](const std::string& stamp) { return by_stamp.count(stamp) != 0; });
  for (const ReadName& n : content.names) {
    auto found = by_stamp.find(n.record.Stamp());
    if (n.record.Stamp().empty() || found == by_stamp.end()) continue;
    for (int i = 0; i < 2; ++i) {
      const std::string number = n.record.FreeText(6 + i);
      if (found->second->FreeText(6 + i) != number) continue;
      book.Put(n.record.Stamp(), 6 + i, number, n.tel_types[static_cast<size_t>(i)]);
    }
  }
  if (book == before) return true;
  if (!book.Save(kTelTypesName, why)) {
    why = std::string(kTelTypesName) + " " + why + "; these numbers' types are not kept";
    return false;
  }
  return true;
}

}  // namespace calvora::interchange
