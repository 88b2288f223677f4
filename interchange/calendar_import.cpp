#include "interchange/calendar_import.h"

#include <map>
#include <set>
#include <variant>

#include "interchange/record_uid.h"
#include "interchange/table_records.h"
#include "records/data_set.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "records/table_reader.h"

namespace calvora::interchange {
namespace {

std::string ContentKey(const ApptRecord& a) {
  return DateSortKey(a.Date()) + TimeSortKey(a.StartTime()) + TimeSortKey(a.EndTime()) +
         a.Topic();
}
std::string ContentKey(const TodoRecord& t) { return DateSortKey(t.DueDate()) + t.Item(); }

// One record to write.
template <class R>
struct Step {
  TableId from;  // the table holding `old` (an update or a move)
  TableId to;
  bool add = false;
  R old;
  R now;
};

// The records of some tables as they stand, by Stamp and by content.
template <class R>
struct Existing {
  std::map<std::string, std::pair<TableId, R>> by_stamp;
  std::set<std::string> contents;
  std::set<std::string> stamps;  // taken, including those given in this import

  StoreStatus Read(TableId id) {
    std::vector<R> records;
    StoreStatus s = ReadWholeTable(id, records);
    if (!s.ok()) return s;
    for (R& r : records) {
      contents.insert(ContentKey(r));
      stamps.insert(r.Stamp());
      by_stamp.emplace(r.Stamp(), std::make_pair(id, std::move(r)));
    }
    return {};
  }
};

// Fresh Stamps in the form NewRecordStamp gives, from this second on.
class StampSource {
 public:
  StampSource() : day_(TodayNumber()), time_(NowSeconds()) {
    if (time_ < 0 || time_ >= kSecondsPerDay) time_ = 0;
  }
  std::string Next(std::set<std::string>& taken) {
    for (;;) {
      std::string s = "CMP" + DateSortKey(day_) + TimeSortKey(time_);
      if (++time_ == kSecondsPerDay) {
        time_ = 0;
        ++day_;
      }
      if (taken.insert(s).second) return s;
    }
  }

 private:
  DayNumber day_;
  DaySeconds time_;
};

template <class R>
void Decide(R record, const std::string& uid, TableId own_table, TableId to,
            Existing<R>& existing, StampSource& stamps, const ImportOptions& options,
            ImportReport& report, std::vector<Step<R>>& steps) {
  std::optional<std::string> stamp = StampOfUid(own_table, uid);
  if (stamp) {
    auto found = existing.by_stamp.find(*stamp);
    if (found != existing.by_stamp.end()) {
      const auto& [table, old] = found->second;
      record.SetStamp(*stamp);
      record.SetTag(old.Tag());
      if (record == old && table == to) {
        ++report.same;
      } else if (!options.update) {
        ++report.kept;
      } else {
        ++report.updated;
        steps.push_back({table, to, false, old, record});
        found->second = {to, record};
      }
      return;
    }
  }
  if (!existing.contents.insert(ContentKey(record)).second) {
    ++report.same;
    return;
  }
  if (stamp && existing.stamps.insert(*stamp).second) {
    record.SetStamp(*stamp);
  } else {
    record.SetStamp(stamps.Next(existing.stamps));
  }
  ++report.added;
  steps.push_back({to, to, true, R(), record});
}

template <class R>
StoreStatus Write(const Step<R>& step) {
  TableFrame to(step.to);
  if (!to.ok()) return to.status();
  StoreStatus s;
  uint32_t number = 0;
  if (step.add) {
    s = InsertWithKeys(to.handle(), step.to, step.now.bytes(), number);
  } else if (step.from == step.to) {
    s = RewriteWithKeys(to.handle(), step.to, step.old.bytes(), step.now.bytes());
  } else {
    TableFrame from(step.from);
    if (!from.ok()) return from.status();
    s = MoveWithKeys(from.handle(), step.from, to.handle(), step.to, step.old.bytes(),
                     step.now.bytes(), number);
    StoreStatus c = from.Close();
    if (s.ok()) s = c;
  }
  StoreStatus c = to.Close();
  return s.ok() ? c : s;
}

template <class R>
StoreStatus WriteAll(const std::vector<Step<R>>& steps) {
  for (const Step<R>& step : steps) {
    StoreStatus s = Write(step);
    if (!s.ok()) return s;
  }
  return {};
}

}  // namespace

StoreStatus ImportCalendar(const CalendarContent& content, const ImportOptions& options,
                           ImportReport& report) {
  report.counts = content.counts;
  StampSource stamps;
  Existing<ApptRecord> appts;
  Existing<TodoRecord> todos;
  StoreStatus s;
  if (!content.appts.empty()) s = appts.Read(TableId::Appts);
  if (s.ok() && !content.todos.empty()) s = todos.Read(TableId::Todo);
  if (s.ok() && !content.todos.empty()) s = todos.Read(TableId::Done);
  if (!s.ok()) return s;

  std::vector<Step<ApptRecord>> appt_steps;
  for (const ReadAppt& a : content.appts) {
    // A recurring event's occurrences share its UID: none of them is a record of ours.
    Decide(a.record, a.recurring ? std::string() : a.uid, TableId::Appts, TableId::Appts, appts,
           stamps, options, report, appt_steps);
  }
  std::vector<Step<TodoRecord>> todo_steps;
  for (const ReadTodo& t : content.todos) {
    Decide(t.record, t.uid, TableId::Todo, t.record.Done() ? TableId::Done : TableId::Todo, todos,
           stamps, options, report, todo_steps);
  }
  if (options.dry_run) return {};
  s = WriteAll(appt_steps);
  return s.ok() ? WriteAll(todo_steps) : s;
}

}  // namespace calvora::interchange
