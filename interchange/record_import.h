// The part of every import that decides and writes, whatever the format:
// which read records are new, which are already there, which change a
// record, and then the writing: every record of a table in the one batch
// frame the import holds for that table (import_tables.h).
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
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interchange/import_report.h"
#include "interchange/import_tables.h"
#include "interchange/table_records.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/name_record.h"
#include "records/project_record.h"
#include "records/data_set.h"
#include "platform/exit_chain.h"
#include "records/record_writer.h"
#include "records/table_reader.h"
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
inline std::string ContentKey(const NameRecord& n) {
  const std::string_view name = TextFieldView(&n.bytes()[NameRecord::kNameOffset], NameRecord::kNameMax);
  const std::string_view tel = TextFieldView(&n.bytes()[NameRecord::kTextOffset[5]], NameRecord::kTextMax[5]);
  std::string key;
  key.reserve(name.size() + 1 + tel.size());
  key.append(name).append(1, '\0').append(tel);
  return key;
}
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
// DONE share their Stamps), then writes them into the import's tables.
// `report` counts what was skipped as it is decided, and what was added and
// updated as each is written (a dry run: as it would be).
template <class R>
class RecordImport {
 public:
  RecordImport(const ImportOptions& options, ImportReport& report) : options_(options), report_(report) {}

  // Reads what table `id` holds now (nothing when it does not exist).
  StoreStatus Read(ImportTables& tables, TableId id) {
    TableHandle h = nullptr;
    StoreStatus s = tables.Get(id, false, h);
    if (!s.ok() || h == nullptr) return s;
    return ReadTable(h, kKeyStamp, [&](uint32_t, std::span<const uint8_t> bytes) {
      R r;
      if (!r.Assign(bytes)) return false;
      contents_.insert(ContentKey(r));
      taken_.insert(KeyOne(r));
      std::string key = KeyOne(r);
      stored_.emplace(std::move(key), std::make_pair(id, std::move(r)));
      return true;
    });
  }

  // One read record for table `to`, with its identity if it has one. The
  // record is kept where it is (and given its key 1 there) until Write:
  // it must outlive this import.
  void Decide(R& record, const std::optional<std::string>& identity, TableId to) {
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
          changes_.push_back({table, to, old, record});
          found->second = {to, record};
        }
        return;
      }
    }
    if (!contents_.insert(ContentKey(record)).second) {
      ++report_.same;
      return;
    }
    if (identity && taken_.insert(*identity).second) {
      SetKeyOne(record, *identity);
      adds_.push_back({to, &record});
    } else {
      // Its stamp is taken when it is written (the one stamp rule), after
      // every record that brings its own.
      fresh_.push_back({to, &record});
    }
  }

  // The record stored under key 1 `key` before this import, or the one an
  // update of this import put in its place; null when there was none (the
  // records this import added are the callers').
  const R* Stored(const std::string& key) const {
    auto found = stored_.find(key);
    return found != stored_.end() ? &found->second.second : nullptr;
  }

  // Writes every decided change into `tables`; a dry run writes nothing.
  StoreStatus Write(ImportTables& tables) {
    for (const Change& c : changes_) {
      StoreStatus s = Counted(report_.updated, [&] { return WriteChange(tables, c); });
      if (!s.ok()) return s;
    }
    StoreStatus s = WriteAdds(tables, adds_, false);
    return s.ok() ? WriteAdds(tables, fresh_, true) : s;
  }

 private:
  struct Change {
    TableId from;  // the table holding `old` (an update, or a move)
    TableId to;
    R old;
    R now;
  };
  struct Add {
    TableId to;
    R* record;  // the caller's
  };

  // Runs one step (none in a dry run) and counts it in `count` when done.
  template <class F>
  StoreStatus Counted(size_t& count, F step) {
    if (options_.dry_run) {
      ++count;
      return {};
    }
    ExitDeferral whole;  // a record and its keys are one step
    StoreStatus s = step();
    if (s.ok()) ++count;
    return s;
  }

  // Adds go in runs of up to kRun records of one table, each run one step
  // (its records in one write to the data file); `fresh` ones are stamped
  // as their run is written.
  static constexpr size_t kRun = 64;
  StoreStatus WriteAdds(ImportTables& tables, const std::vector<Add>& adds, bool fresh) {
    std::vector<uint8_t> run;
    for (size_t i = 0, end = 0; i < adds.size(); i = end) {
      const TableId to = adds[i].to;
      for (end = i; end < adds.size() && end - i < kRun && adds[end].to == to;) ++end;
      if (options_.dry_run) {
        report_.added += end - i;
        continue;
      }
      ExitDeferral whole;  // the records of a run and their keys are one step
      TableHandle h = nullptr;
      StoreStatus s = tables.Get(to, true, h);
      if (!s.ok()) return s;
      const size_t length = TableDefOf(to).record_length;
      const StampMoment now = fresh ? StampMomentNow() : 0;  // the clock read once a run
      run.clear();
      for (size_t j = i; j < end; ++j) {
        R& record = *adds[j].record;
        if (fresh && !(s = TakeStamp(tables, to, h, now, record)).ok()) return s;
        run.insert(run.end(), record.bytes().begin(), record.bytes().begin() + static_cast<long>(length));
      }
      size_t done = 0;
      s = InsertManyWithKeys(h, to, run, end - i, done);
      report_.added += done;
      if (!s.ok()) return s;
    }
    return {};
  }

  // A new stamp for `record` by the one stamp rule, in `to` and its partner.
  StoreStatus TakeStamp(ImportTables& tables, TableId to, TableHandle h, StampMoment now, R& record) {
    if constexpr (requires(R r) { r.SetStamp(std::string()); }) {
      std::vector<TableHandle> clear_of = {h};
      if (std::optional<TableId> partner = StampPartner(to)) {
        if (TableHandle p = tables.IfThere(*partner)) clear_of.push_back(p);
      }
      // Stamps go on from the last one taken: the rule's search stays short.
      std::string stamp;
      StoreStatus s = NewRecordStampFrom(std::max(now, next_stamp_), clear_of, stamp, next_stamp_);
      if (!s.ok()) return s;
      ++next_stamp_;
      record.SetStamp(stamp);
    }
    return {};
  }

  static StoreStatus WriteChange(ImportTables& tables, const Change& c) {
    TableHandle to = nullptr;
    StoreStatus s = tables.Get(c.to, true, to);
    if (!s.ok()) return s;
    if (c.from == c.to) return RewriteWithKeys(to, c.to, c.old.bytes(), c.now.bytes());
    TableHandle from = nullptr;
    s = tables.Get(c.from, true, from);
    if (!s.ok()) return s;
    uint32_t number = 0;
    return MoveWithKeys(from, c.from, to, c.to, c.old.bytes(), c.now.bytes(), number);
  }

  const ImportOptions& options_;
  ImportReport& report_;
  std::map<std::string, std::pair<TableId, R>> stored_;  // by key 1
  std::set<std::string> contents_;
  std::set<std::string> taken_;  // key 1 values, stored or brought by this import
  std::vector<Change> changes_;  // updates and moves
  std::vector<Add> adds_;        // adds under their own key 1
  std::vector<Add> fresh_;       // adds that take a new stamp, written last
  StampMoment next_stamp_ = 0;
};

}  // namespace calvora::interchange
