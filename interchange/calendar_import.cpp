/*
 * The tables concerned are read first, then a decision is made per record in memory, and writing
 * comes last, so a failed read returns before anything is written.
 */
#include "interchange/calendar_import.h"

#include "interchange/record_uid.h"

namespace calvora::interchange {

StoreStatus ImportCalendar(CalendarContent& content, const ImportOptions& options,
                           ImportReport& report) {
  report.counts = content.counts;
  report.recurring = content.recurring;
  report.occurrences = content.occurrences;
  RecordImport<ApptRecord> appts(options, report);
  RecordImport<TodoRecord> todos(options, report);
  ImportTables tables;
  StoreStatus s;
  // Without events APPTS is never opened; s then keeps its initial ok.
  if (!content.appts.empty()) s = appts.Read(tables, TableId::Appts);
  if (s.ok() && !content.todos.empty()) s = todos.Read(tables, TableId::Todo);
  if (s.ok() && !content.todos.empty()) s = todos.Read(tables, TableId::Done);
  if (!s.ok()) return s;
  for (ReadAppt& a : content.appts) {
    appts.Decide(a.record, a.recurring ? std::nullopt : StampOfUid(TableId::Appts, a.uid), TableId::Appts);
  }
  for (ReadTodo& t : content.todos) {
    TableId to = t.record.Done() ? TableId::Done : TableId::Todo;
    todos.Decide(t.record, StampOfUid(TableId::Todo, t.uid), to);
  }
  s = appts.Write(tables);
  if (s.ok()) s = todos.Write(tables);
  return s.ok() ? tables.Finish() : s;
}

}  // namespace calvora::interchange
