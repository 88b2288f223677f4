// A vdir item's file on any bytes, as calvdb sync meets it: read for each
// collection, and then written again from a changed record with the file as
// the one to change (the merges of ical_writer.h and vcard_merge.h).
// Input: the file's bytes.
#include <cstdint>
#include <string>

#include "interchange/sync_kind.h"
#include "records/appt_record.h"
#include "records/name_record.h"
#include "records/todo_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  using namespace calvora::interchange;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SyncWindow window;
  window.calendar.from = DayNumberOf(1, 1, 2025);
  window.calendar.to = DayNumberOf(31, 12, 2026);
  ApptRecord a = ApptRecord::Blank("CMP0000000");
  a.SetDate(DayNumberOf(2, 3, 2026));
  a.SetStartTime(36000);
  a.SetEndTime(39600);
  a.SetTopic("Changed");
  TodoRecord t = TodoRecord::Blank("CMP0000000");
  t.SetItem("Changed");
  t.SetDone(true);
  NameRecord n = NameRecord::Blank("CMP0000000");
  n.SetName("Changed");
  n.SetFreeText(6, "555-0100");
  n.SetFreeText(3, "City");
  const SyncRecord records[] = {{TableId::Appts, {a.bytes().begin(), a.bytes().end()}},
                                {TableId::Done, {t.bytes().begin(), t.bytes().end()}},
                                {TableId::Names, {n.bytes().begin(), n.bytes().end()}}};
  for (int k = 0; k < 3; ++k) {
    const SyncKind& kind = SyncKind::Of(static_cast<SyncKind::Id>(k));
    SyncFileContent content;
    std::vector<InputFault> faults;
    kind.Parse(text, window, content, faults);
    kind.FileText(records[k], "u@fuzz", window, &text);
  }
  return 0;
}
