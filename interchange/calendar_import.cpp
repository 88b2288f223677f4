#include "interchange/calendar_import.h"

#include "interchange/record_uid.h"

namespace calvora::interchange {

StoreStatus ImportCalendar(const CalendarContent& content, const ImportOptions& options,
                           ImportReport& report) {
  report.counts = content.counts;
  RecordImport<ApptRecord> appts(options, report);
  RecordImport<TodoRecord> todos(options, report);
  StoreStatus s;
  if (!content.appts.empty()) s = appts.Read(TableId::Appts);
  if (s.ok() && !content.todos.empty()) s = todos.Read(TableId::Todo);
  if (s.ok() && !content.todos.empty()) s = todos.Read(TableId::Done);
  if (!s.ok()) return s;
  for (const ReadAppt& a : content.appts) {
    appts.Decide(a.record, a.recurring ? std::nullopt : StampOfUid(TableId::Appts, a.uid), TableId::Appts);
  }
  for (const ReadTodo& t : content.todos) {
    todos.Decide(t.record, StampOfUid(TableId::Todo, t.uid), t.record.Done() ? TableId::Done : TableId::Todo);
  }
  s = appts.Write();
  return s.ok() ? todos.Write() : s;
}

}  // namespace calvora::interchange
