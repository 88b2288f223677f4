// The part of every import that decides and writes, whatever the format:
// which read records are new, which are already there, which change a
// record, and then the writing, each record in its own table frame.
//
// Identity: a record read with an identity (the Stamp its UID names, or a
// project's Code) is the stored record with that key 1: unchanged it is
// skipped, changed it is rewritten only with `update`; when no record has
// that key 1 it is added under it. Otherwise it is skipped when a record with
// the same content key (ContentKey below) is there already, or came earlier
// in the same file; else it is added, under a fresh Stamp when it has no
// identity: that stamp is taken by the data set's stamp rule at the moment
// the record is written, with its table open and locked.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interchange/import_report.h"
#include "interchange/table_records.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/name_record.h"
#include "records/project_record.h"
#include "records/data_set.h"
#include "records/record_writer.h"
#include "records/todo_record.h"

namespace calvora::interchange {

struct ImportOptions {
  bool update = false;
  bool dry_run = false;
};

// What makes two records of a kind the same item for an import without
// identity.
inline std::string ContentKey(const ApptRecord& a) {
  return DateSortKey(a.Date()) + TimeSortKey(a.StartTime()) + TimeSortKey(a.EndTime()) + a.Topic();
}
inline std::string ContentKey(const TodoRecord& t) { return DateSortKey(t.DueDate()) + t.Item(); }
inline std::string ContentKey(const NameRecord& n) { return n.Name() + '\0' + n.Text6(); }
inline std::string ContentKey(const DailyLogRecord& d) {
  return DateSortKey(d.Date()) + TimeSortKey(d.StartTime()) + TimeSortKey(d.EndTime()) + d.Task();
}
inline std::string ContentKey(const ExpenseRecord& e) {
  return DateSortKey(e.Date()) + std::to_string(e.Amount()) + '\0' + e.Note();
}
inline std::string ContentKey(const ProjectRecord& p) { return p.Code(); }

// Key 1 of a record, and what of the stored record an update keeps.
template <class R>
std::string KeyOne(const R& r) {
  return r.Stamp();
}
inline std::string KeyOne(const ProjectRecord& p) { return p.Code(); }
template <class R>
void SetKeyOne(R& r, const std::string& key) {
  r.SetStamp(key);
}
inline void SetKeyOne(ProjectRecord& p, const std::string& key) { p.SetCode(key); }
template <class R>
void KeepStored(R& now, const R& old) {
  now.SetTag(old.Tag());
}
inline void KeepStored(ProjectRecord&, const ProjectRecord&) {}

// Decides for the records of kind R going to one or more tables (TODO and
// DONE share their Stamps), then writes them.
template <class R>
class RecordImport {
 public:
  RecordImport(const ImportOptions& options, ImportReport& report) : options_(options), report_(report) {}

  // Reads what table `id` holds now (nothing when it does not exist).
  StoreStatus Read(TableId id) {
    std::vector<R> records;
    StoreStatus s = ReadWholeTable(id, records);
    if (!s.ok()) return s;
    for (R& r : records) {
      contents_.insert(ContentKey(r));
      taken_.insert(KeyOne(r));
      stored_.emplace(KeyOne(r), std::make_pair(id, std::move(r)));
    }
    return {};
  }

  // One read record for table `to`, with its identity if it has one.
  void Decide(R record, const std::optional<std::string>& identity, TableId to) {
    if (identity) {
      auto found = stored_.find(*identity);
      if (found != stored_.end()) {
        auto& [table, old] = found->second;
        SetKeyOne(record, *identity);
        KeepStored(record, old);
        if (record == old && table == to) {
          ++report_.same;
        } else if (!options_.update) {
          ++report_.kept;
        } else {
          ++report_.updated;
          steps_.push_back({table, to, false, false, old, record});
          found->second = {to, record};
        }
        return;
      }
    }
    if (!contents_.insert(ContentKey(record)).second) {
      ++report_.same;
      return;
    }
    ++report_.added;
    if (identity && taken_.insert(*identity).second) {
      SetKeyOne(record, *identity);
      stored_.emplace(KeyOne(record), std::make_pair(to, record));
      steps_.push_back({to, to, true, false, R(), record});
    } else {
      // Its stamp is taken when it is written (the one stamp rule), after
      // every record that brings its own.
      fresh_.push_back({to, to, true, true, R(), record});
    }
  }

  // Writes every decided change; a dry run writes nothing.
  StoreStatus Write() const {
    if (options_.dry_run) return {};
    for (const std::vector<Step>* steps : {&steps_, &fresh_}) {
      for (const Step& step : *steps) {
        StoreStatus s = WriteStep(step);
        if (!s.ok()) return s;
      }
    }
    return {};
  }

 private:
  struct Step {
    TableId from;  // the table holding `old` (an update or a move)
    TableId to;
    bool add = false;
    bool fresh = false;  // an added record that takes a new stamp
    R old;
    R now;
  };

  static StoreStatus WriteStep(const Step& step) {
    TableFrame to(step.to);
    if (!to.ok()) return to.status();
    StoreStatus s;
    uint32_t number = 0;
    if (step.add) {
      R record = step.now;
      if constexpr (requires(R r) { r.SetStamp(std::string()); }) {
        std::string stamp;
        if (step.fresh) s = NewRecordStampFor(step.to, to.handle(), stamp);
        if (step.fresh && s.ok()) record.SetStamp(stamp);
      }
      if (s.ok()) s = InsertWithKeys(to.handle(), step.to, record.bytes(), number);
    } else if (step.from == step.to) {
      s = RewriteWithKeys(to.handle(), step.to, step.old.bytes(), step.now.bytes());
    } else {
      TableFrame from(step.from);
      if (!from.ok()) return from.status();
      s = MoveWithKeys(from.handle(), step.from, to.handle(), step.to, step.old.bytes(), step.now.bytes(),
                       number);
      StoreStatus c = from.Close();
      if (s.ok()) s = c;
    }
    StoreStatus c = to.Close();
    return s.ok() ? c : s;
  }

  const ImportOptions& options_;
  ImportReport& report_;
  std::map<std::string, std::pair<TableId, R>> stored_;  // by key 1
  std::set<std::string> contents_;
  std::set<std::string> taken_;  // key 1 values, stored or brought by this import
  std::vector<Step> steps_;      // updates, moves and adds under their own key 1
  std::vector<Step> fresh_;      // adds that take a new stamp, written last
};

}  // namespace calvora::interchange
