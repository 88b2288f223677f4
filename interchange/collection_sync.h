// A two-way sync of one collection: the tables of a SyncKind against a vdir,
// with the collection's state from the last run (sync_state.h).
//
// Each item of the last state is one file and its record(s):
//   file      record     does
//   same      same       nothing
//   same      changed    the file is written from the record
//   same      gone       the file is removed
//   changed   same       the record is rewritten from the file
//   changed   changed    a conflict when they differ: the record stays, the
//                        file's version is added as a new record whose title
//                        begins "(conflict) ", and the file gets the record's
//   changed   gone       the record comes back from the file (nothing lost)
//   gone      same       the record is removed
//   gone      changed    the file is written again from the record
// A read-only item (copies, sync_kind.h) never sends: a changed or removed
// copy is reported; a changed file makes its copies again; a gone file
// removes them. Copies are also made again once 30 days have passed.
// Files not in the state are read and added; a record not in the state is
// written as a new file named by its UID. A file or record not in the state
// is first paired with its other side: a UID of ours names the record; else
// a record not in the state with the same fields is the same item (so a run
// cut before its state was saved never adds a thing twice).
//
// Contacts: the telephones' types of each card read into NAMES (added or
// rewritten from its file, or paired with a record of the same fields) are
// kept in CALVORA.TEL for the record's Stamp, and the entries of records
// removed (by this run or since the last) are forgotten (tel_types.h).
//
// Order of the writes, so a cut anywhere loses nothing: the table changes
// (one group, sync_table_changes.h), then CALVORA.TEL (whole, side_file.h:
// before the files, which are written with its types), then the files
// (each whole, vdir.h), then the state. A rerun after a cut finds the
// written records and files in step by their contents, and keeps the types
// of the cards it pairs so.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "interchange/sync_kind.h"
#include "interchange/sync_state.h"
#include "interchange/sync_table_changes.h"
#include "interchange/tel_types.h"
#include "interchange/vdir.h"

namespace calvora::interchange {

struct SyncReport {
  size_t table_added = 0, table_changed = 0, table_removed = 0;
  size_t file_added = 0, file_changed = 0, file_removed = 0;
  size_t conflicts = 0;
  size_t copies = 0;    // read-only copies made
  size_t copied = 0;    // the items (files) they were made from
  size_t not_sent = 0;  // changed or removed copies, not sent
  size_t faults = 0;    // files left alone because they cannot be read, failed writes
  std::vector<std::string> notes;  // one line each: conflicts, copies not sent, faults
};

class CollectionSync {
 public:
  // `last` is the collection's state from the last run (nullptr: none, or
  // kept for another directory).
  CollectionSync(const SyncKind& kind, const Vdir& vdir, const SyncCollection* last, const SyncWindow& window,
                 bool dry_run);

  // Runs the sync. False when it could not run at all or a table could not
  // be written (`why`); the state `next` then still holds what was done.
  // OUT: next, report, why.
  bool Run(SyncCollection& next, SyncReport& report, std::string& why);

 private:
  struct Held {
    TableId table;
    std::vector<uint8_t> bytes;
    uint64_t hash = 0;
    bool linked = false;   // an item of the state or of this run has it
    bool removed = false;  // a removal is planned
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // A table change and what it means for the new state when it is not made.
  struct Planned {
    size_t item;        // index in items_, or kNone
    size_t record = 0;  // Add: the record mark whose stamp it gives
    bool has_fallback = false;
    SyncItem fallback;  // the item as it was, when the change is not made
    bool copy = false;  // Add: a read-only copy
    std::array<std::string, 2> tel_types{};  // Add, Rewrite: SyncRecord::tel_types
  };
  // A file written from a record of the tables.
  struct FileJob {
    size_t item;  // the item the file belongs to
    SyncRecord record;
    bool fresh = false;  // a new file (else a rewrite of the item's file)
    bool has_fallback = false;
    SyncItem fallback;     // the item as it was, when the write fails
    size_t after = kNone;  // a change that must be made first (changes_ index)
  };
  bool ReadSides(std::string& why);
  void LinkLastItems();
  bool ReadFile(const std::string& name, SyncFileContent& content);
  void SyncLastItem(const SyncItem& item);
  void SyncEditable(const SyncItem& item, bool file_changed, bool file_gone);
  void SyncReadOnly(const SyncItem& item, bool file_changed, bool file_gone);
  void SyncNewFile(const std::string& name);
  void SyncFileContentOf(const std::string& name, SyncFileContent& content, const SyncItem* fallback);
  void AddCopies(SyncItem item, const SyncFileContent& content, const SyncItem* fallback);
  size_t AddItem(SyncItem item);
  // The Stamp of a record no item has, with the fields of `hash` (now linked).
  const std::string* Unlinked(uint64_t hash);
  void Conflict(size_t item, Held& held, SyncRecord theirs, const SyncItem* fallback);
  bool FileTaken(const std::string& name) const;
  void PlanAdd(size_t item, size_t record, SyncRecord r, const std::string& stamp, const SyncItem* fallback,
               bool copy);
  void PlanRewrite(Held& held, SyncRecord now, size_t item, const SyncItem& fallback);
  void PlanRemove(Held& held, size_t item, const SyncItem* fallback);
  // A card's record found in the table as it is: its types are kept too.
  void Paired(const std::string& stamp, const SyncRecord& theirs);
  void KeepTelTypes();
  void WriteFileLater(size_t item, const Held& held, bool fresh, const SyncItem* fallback);
  bool ApplyTables(std::string& why);
  void Count(const SyncTableChange& c, const Planned& p);
  void NewFilesForUnlinked();
  void ApplyFiles();
  void FileJobFailed(const FileJob& job);
  void Note(const std::string& line) { report_->notes.push_back(line); }
  std::string Shown(const std::string& name) const { return vdir_.PathOf(name); }

  const SyncKind& kind_;
  const Vdir& vdir_;
  const SyncCollection* last_;
  SyncWindow window_;
  bool dry_run_;
  SyncReport* report_ = nullptr;

  std::map<std::string, Held> records_;  // by Stamp
  std::multimap<uint64_t, std::string> unlinked_;  // hash -> Stamp, records no item has
  std::map<std::string, VdirFile> files_;
  std::map<std::string, bool> seen_files_;  // names an item of this run has
  std::map<std::string, size_t> uids_;       // UID -> item
  std::vector<SyncItem> items_;
  std::vector<bool> dropped_;
  std::vector<SyncTableChange> changes_;
  std::vector<Planned> planned_;
  std::vector<FileJob> file_jobs_;
  std::vector<SyncItem> removals_;  // items whose file goes
  std::vector<size_t> conflict_adds_;  // changes_ indexes of conflict copies
  std::vector<WrittenTel> paired_tels_;  // of cards paired with records as they are
};

}  // namespace calvora::interchange
