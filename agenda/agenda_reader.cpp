#include "agenda/agenda_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <span>

#include "agenda/local_time.h"
#include "records/appt_record.h"
#include "records/store_error_text.h"
#include "records/table_def.h"
#include "records/table_reader.h"
#include "records/todo_record.h"
#include "store/store.h"

namespace calvora {
namespace {

// A table opened for reading for the length of one read, closed at the end.
class ReadOnlyTable {
 public:
  explicit ReadOnlyTable(TableId id) : id_(id) {}
  ~ReadOnlyTable() {
    if (handle_) StoreCloseTable(handle_);
  }
  ReadOnlyTable(const ReadOnlyTable&) = delete;
  ReadOnlyTable& operator=(const ReadOnlyTable&) = delete;

  // "" when open or when the table has no data file (then handle() is null).
  std::string Open() {
    struct stat st {};
    const std::string data = std::string(TableName(id_)) + ".DAT";
    if (::stat(data.c_str(), &st) != 0) return {};
    const StoreStatus s = StoreOpenTableReadOnly(handle_, TableName(id_));
    if (s.ok()) return {};
    handle_ = nullptr;
    return Why(s);
  }
  std::string Why(const StoreStatus& s) const {
    std::string why = std::string(TableName(id_)) + ": ";
    switch (s.code()) {
      case kErrJournalPending: return why + "an interrupted change waits to be undone (calvdb recover)";
      case kErrNeedsRebuild: return why + "the index must be rebuilt (calvdb rebuild)";
      default: return why + StoreErrorText(s.code());
    }
  }
  TableHandle handle() const { return handle_; }

 private:
  TableId id_;
  TableHandle handle_ = nullptr;
};

AgendaEntry EntryOf(const ApptRecord& r) {
  AgendaEntry e;
  e.kind = AgendaEntry::Kind::Appointment;
  e.date = r.Date();
  e.start = r.StartTime();
  e.end = r.EndTime();
  e.stamp = r.Stamp();
  e.topic = r.Topic();
  e.location = r.Location();
  e.with = r.With();
  e.project = r.Project();
  return e;
}

AgendaEntry EntryOf(const TodoRecord& r) {
  AgendaEntry e;
  e.kind = AgendaEntry::Kind::ToDo;
  e.date = r.DueDate();
  e.stamp = r.Stamp();
  e.topic = r.Item();
  e.project = r.Project();
  return e;
}

bool StartsEarlier(const AgendaEntry& a, const AgendaEntry& b) {
  if (a.date != b.date) return a.date < b.date;
  return a.start < b.start;  // NoTime (-1) first
}

std::string ReadAppointments(const AgendaSpan& span, std::vector<AgendaEntry>& out) {
  ReadOnlyTable t(TableId::Appts);
  if (std::string why = t.Open(); !why.empty() || !t.handle()) return why;
  std::vector<AgendaEntry> found;
  for (DayNumber day = span.from - 1; day < span.from + span.days; ++day) {
    std::vector<ApptRecord> records;
    const StoreStatus s = ReadDay(t.handle(), TableId::Appts, day, records);
    if (!s.ok()) return t.Why(s);
    for (const ApptRecord& r : records) {
      AgendaEntry e = EntryOf(r);
      // The day before the span counts only with what runs into it.
      if (day < span.from && !(e.EndsNextDay() && e.end > 0)) continue;
      found.push_back(std::move(e));
    }
  }
  std::stable_sort(found.begin(), found.end(), StartsEarlier);
  out.insert(out.end(), found.begin(), found.end());
  return {};
}

std::string ReadToDos(const AgendaSpan& span, std::vector<AgendaEntry>& out) {
  ReadOnlyTable t(TableId::Todo);
  if (std::string why = t.Open(); !why.empty() || !t.handle()) return why;
  const DayNumber last = span.from + span.days - 1;
  TodoRecord r;
  const StoreStatus s = ReadTable(t.handle(), 3, [&](uint32_t, std::span<const uint8_t> bytes) {
    if (!r.Assign(bytes)) return true;
    const DayNumber due = r.DueDate();
    if (due == NoDate || due < 0 || r.Done()) return true;
    if (due > last) return true;  // key 3 orders by due date, but stays safe on a damaged one
    if (due < span.from && !span.todos_overdue) return true;
    out.push_back(EntryOf(r));
    return true;
  });
  if (!s.ok()) return t.Why(s);
  return {};
}

}  // namespace

bool NotEnded(const AgendaEntry& e, int64_t moment) {
  const bool has_end = e.end != NoTime && e.end != e.start;
  return has_end ? EntryEndMoment(e) > moment : EntryStartMoment(e) + 60 > moment;
}

int64_t EntryStartMoment(const AgendaEntry& e) {
  return MomentOf(e.date, e.start == NoTime ? 0 : e.start);
}

int64_t EntryEndMoment(const AgendaEntry& e) {
  if (e.start == NoTime) return MomentOf(e.date + 1, 0);
  if (e.end == NoTime || e.end == e.start) return MomentOf(e.date, e.start);
  return MomentOf(e.EndsNextDay() ? e.date + 1 : e.date, e.end);
}

std::string ReadAgenda(const AgendaSpan& span, std::vector<AgendaEntry>& out) {
  if (span.appointments) {
    if (std::string why = ReadAppointments(span, out); !why.empty()) return why;
  }
  if (span.todos) return ReadToDos(span, out);
  return {};
}

std::string ReadNextAppointment(DayNumber day, DaySeconds now, std::optional<AgendaEntry>& out) {
  out.reset();
  ReadOnlyTable t(TableId::Appts);
  if (std::string why = t.Open(); !why.empty() || !t.handle()) return why;
  const int64_t moment = MomentOf(day, now);
  std::vector<uint8_t> buf(ApptRecord::kLength);
  std::string text = "CMP" + DateSortKey(day - 1) + TimeSortKey(0);
  uint32_t n = 0;
  StoreStatus s = StoreSeekKey(t.handle(), 2, n, text);
  ApptRecord r;
  while (s.ok()) {
    s = StoreReadRecord(t.handle(), n, buf);
    if (!s.ok() || !r.Assign(buf) || r.Tag() != "CMP") break;
    AgendaEntry e = EntryOf(r);
    // Key 2 runs by date and start time: the first not ended is the one.
    if (e.start != NoTime && NotEnded(e, moment)) {
      out = std::move(e);
      return {};
    }
    s = StoreStepCursor(t.handle(), 2, n, text);
  }
  if (s.ok() || s.code() == kErrSeekNotFound || s.code() == kErrStepEnd) return {};
  return t.Why(s);
}

}  // namespace calvora
