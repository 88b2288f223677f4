/*
 * Brings a directory of files and the planner's tables to the same content by comparing both with
 * the state the last sync left. Run reads both sides, then plans without writing: table changes in
 * changes_, file writes in file_jobs_, file removals in removals_ and the coming state in items_.
 * Tables are written before files, because a file may depend on a new record's Stamp or on a
 * conflict's copy being stored. planned_ runs parallel to changes_, and dropped_ to items_. A step
 * not carried out restores or drops its item, so the next sync meets the difference again.
 */
#include "interchange/collection_sync.h"

#include <optional>
#include <set>

#include "datetime/text_field.h"
#include "interchange/record_uid.h"
#include "interchange/table_records.h"
#include "records/name_record.h"
#include "records/store_error_text.h"
#include "records/table_frame.h"
#include "records/table_reader.h"

namespace calvora::interchange {
namespace {

// Counted from SyncItem::expanded: copies made on day 100 are made again from day 130 on, even if
// their file has not changed.
constexpr DayNumber kCopiesMadeAgainAfter = 30;  // days

// Judges by the file's marks without reading it. A file rewritten with the same content counts as
// changed here; the record hash settles that after it is read.
bool SameFile(const SyncItem& item, const VdirFile& f) {
  return item.size == f.size && item.mtime_ns == f.mtime_ns && item.inode == f.inode;
}

void SetFile(SyncItem& item, const VdirFile& f) {
  item.size = f.size;
  item.mtime_ns = f.mtime_ns;
  item.inode = f.inode;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The two telephones of a NAMES record written under `stamp`, with the
// types its card gave them (an empty field forgets its entry).
void AddTels(std::vector<WrittenTel>& out, const std::string& stamp, const std::vector<uint8_t>& bytes,
             const std::array<std::string, 2>& types) {
  NameRecord n;
  // A record without a Stamp, or bytes that NameRecord rejects, add no telephones. The two numbers
  // are fields 6 and 7.
  if (stamp.empty() || !n.Assign(bytes)) return;
  for (int i = 0; i < 2; ++i) out.push_back({stamp, 6 + i, n.FreeText(6 + i), types[static_cast<size_t>(i)]});
}

}  // namespace

// A null last means there is no earlier state: the files then count as new and the records start
// unlinked.
CollectionSync::CollectionSync(const SyncKind& kind, const Vdir& vdir, const SyncCollection* last,
                               const SyncWindow& window, bool dry_run)
    : kind_(kind), vdir_(vdir), last_(last), window_(window), dry_run_(dry_run) {}

// False with an empty next means a side could not be read. False after a failed table write still
// leaves next filled, because the file work that was planned goes on and its results must be
// remembered.
bool CollectionSync::Run(SyncCollection& next, SyncReport& report, std::string& why) {
  report_ = &report;
  next = SyncCollection{std::string(kind_.name()), vdir_.dir(), {}};
  if (!ReadSides(why)) return false;
  if (!dry_run_) vdir_.CleanTemporaryFiles();
  // Must come before planning: a record that belongs to an item of the last state may not be
  // claimed by some other file with equal content.
  LinkLastItems();
  if (last_ != nullptr) {
    for (const SyncItem& item : last_->items) SyncLastItem(item);
  }
  for (const auto& [name, file] : files_) {
    // SyncLastItem and AddItem mark the names they handle, so only files unknown to the last state
    // get here.
    if (seen_files_.count(name) == 0) SyncNewFile(name);
  }
  bool ok = ApplyTables(why);
  if (!dry_run_) KeepTelTypes();
  // Skipped after a failed table write. The records without a file stay out of the state, so a
  // later sync finds them unlinked again.
  if (ok) NewFilesForUnlinked();
  ApplyFiles();
  // Invariant of the state: one item a file (a later one for a name taken
  // is a fallback the new item has replaced).
  std::set<std::string> names;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!dropped_[i] && names.insert(items_[i].file).second) next.items.push_back(std::move(items_[i]));
  }
  return ok;
}

// ---- reading both sides -----------------------------------------------------

bool CollectionSync::ReadSides(std::string& why) {
  for (TableId id : kind_.tables()) {
    // A table without files counts as empty, not as an error.
    if (!TableFilesExist(id)) continue;
    TableFrame frame(id);
    StoreStatus s = frame.status();
    if (frame.ok()) {
      s = ReadTable(frame.handle(), kKeyStamp, [&](uint32_t, std::span<const uint8_t> bytes) {
        Held h{id, {bytes.begin(), bytes.end()}, SyncRecordHash(id, bytes)};
        // The Stamp is a text field of up to 16 characters at offset 4, so it takes bytes 4 to 20.
        // If two records carry the same Stamp, the one read last is kept.
        std::string stamp = GetTextField(&bytes[4], 16);
        records_.insert_or_assign(std::move(stamp), std::move(h));
        return true;
      });
      StoreStatus c = frame.Close();
      // The first error wins: a failure to close is reported only when the reading itself went
      // well.
      if (s.ok()) s = c;
    }
    if (!s.ok()) {
      why = std::string(TableName(id)) + " cannot be read: " + StoreErrorText(s.code());
      return false;
    }
  }
  std::string list_why;
  if (!vdir_.List(files_, list_why)) {
    why = vdir_.dir() + " cannot be read: " + list_why;
    return false;
  }
  return true;
}

void CollectionSync::LinkLastItems() {
  // A Stamp in the last state with no record now is passed over here; SyncEditable and
  // SyncReadOnly treat it as removed.
  if (last_ != nullptr) {
    for (const SyncItem& item : last_->items) {
      for (const SyncRecordMark& m : item.records) {
        auto found = records_.find(m.stamp);
        if (found != records_.end()) found->second.linked = true;
      }
    }
  }
  for (const auto& [stamp, held] : records_) {
    // Keyed by content hash and able to hold several Stamps under one hash, so equal records stay
    // separately available.
    if (!held.linked) unlinked_.emplace(held.hash, stamp);
  }
}

bool CollectionSync::ReadFile(const std::string& name, SyncFileContent& content) {
  std::string text, why;
  // The name must be one that was listed, since the listed marks are what the file is checked
  // against after reading.
  VdirFile before = files_[name], after;
  std::vector<InputFault> faults;
  if (!vdir_.Read(name, text, why)) {
    faults.push_back({0, why});
  } else if (!vdir_.Stat(name, after) || !(after == before)) {
    // The marks are taken again after the read. A difference from the listing means the text may
    // be half old and half new, so it is not parsed, and this is not counted as a fault.
    Note(Shown(name) + ": changed while it was read; left for the next sync");
    return false;
  } else if (kind_.Parse(text, window_, content, faults)) {
    return true;
  }
  ++report_->faults;
  for (const InputFault& f : faults) {
    Note(Shown(name) + (f.line != 0 ? ":" + std::to_string(f.line) : "") + ": " + f.text);
  }
  Note(Shown(name) + ": left alone until it can be read");
  return false;
}

// ---- items of the last state ------------------------------------------------

void CollectionSync::SyncLastItem(const SyncItem& item) {
  auto file = files_.find(item.file);
  bool gone = file == files_.end();
  bool changed = !gone && !SameFile(item, file->second);
  // Marked even when no item results, so Run does not take the file for a new one afterwards.
  seen_files_[item.file] = true;
  if (item.read_only) {
    SyncReadOnly(item, changed, gone);
  } else {
    SyncEditable(item, changed, gone);
  }
}

// Compares both sides with the last state. A change on one side is carried to the other, a removal
// wins only over an unchanged other side, and changes on both sides become a conflict unless the
// contents agree. If both are gone, the item just leaves the state. An editable item has exactly
// one record here, so its records may not be empty.
void CollectionSync::SyncEditable(const SyncItem& item, bool file_changed, bool file_gone) {
  const std::string& stamp = item.records.front().stamp;
  auto found = records_.find(stamp);
  Held* held = found == records_.end() ? nullptr : &found->second;
  bool record_changed = held != nullptr && held->hash != item.records.front().hash;
  if (!file_changed && !file_gone) {
    if (held == nullptr) {
      // No item is added now; ApplyFiles puts it back if the file cannot be removed.
      removals_.push_back(item);
    } else {
      size_t at = AddItem(item);
      if (record_changed) WriteFileLater(at, *held, false, &item);
    }
    return;
  }
  if (file_gone) {
    if (held != nullptr && !record_changed) PlanRemove(*held, kNone, &item);
    // The record was changed after the last sync, so the change outweighs the file's removal and
    // the file is written anew.
    if (held != nullptr && record_changed) WriteFileLater(AddItem(item), *held, true, &item);
    return;
  }
  SyncFileContent content;
  if (!ReadFile(item.file, content)) {
    // Keeps the old file marks, so the next sync sees the file as changed and tries again.
    AddItem(item);
    return;
  }
  // A file without a UID goes by its name, the same rule SyncFileContentOf uses when it makes the
  // item.
  if (content.other_kind || content.read_only || (content.uid.empty() ? item.file : content.uid) != item.uid) {
    // Another item now has the file: the old one is gone from it.
    if (held != nullptr && !record_changed) PlanRemove(*held, kNone, &item);
    if (held != nullptr && record_changed) {
      // A record changed in the planner is not removed with its old item. Freed here, it can pair
      // with a file of equal content or get a file of its own in NewFilesForUnlinked.
      held->linked = false;
      unlinked_.emplace(held->hash, stamp);
    }
    SyncFileContentOf(item.file, content, nullptr);
    return;
  }
  SyncRecord theirs = std::move(content.records.front());
  // The file's version takes over the stored record's Stamp, so a rewrite keeps the record's
  // identity.
  PutTextField(&theirs.bytes[4], 16, stamp);
  uint64_t hash = SyncRecordHash(theirs.table, theirs.bytes);
  SyncItem now = item;
  SetFile(now, files_[item.file]);
  now.records.front().hash = hash;
  if (held == nullptr) {
    // The record was removed but its file was changed, so the change wins and the record is added
    // again under its old Stamp.
    PlanAdd(AddItem(now), 0, std::move(theirs), stamp, &item, false);
  } else if (hash == held->hash) {
    // Both sides hold the same content, whether or not the record changed too. No table change is
    // needed; only the file marks, the hash and the telephone types move on.
    Paired(stamp, theirs);
    AddItem(now);
  } else if (!record_changed) {
    PlanRewrite(*held, std::move(theirs), AddItem(now), item);
  } else {
    // Starts from the old item, not from now: the file is about to be overwritten, so its present
    // marks would be of no use.
    Conflict(AddItem(item), *held, std::move(theirs), &item);
  }
}

void CollectionSync::SyncReadOnly(const SyncItem& item, bool file_changed, bool file_gone) {
  bool stale = TodayNumber() - item.expanded >= kCopiesMadeAgainAfter;
  if (file_gone) {
    for (const SyncRecordMark& m : item.records) {
      auto found = records_.find(m.stamp);
      // Copies follow their file, so they go without a look at whether the planner changed them.
      if (found != records_.end()) PlanRemove(found->second, kNone, nullptr);
    }
    return;
  }
  if (!file_changed && !stale) {
    size_t changed = 0;
    for (const SyncRecordMark& m : item.records) {
      auto found = records_.find(m.stamp);
      if (found == records_.end() || found->second.hash != m.hash) ++changed;
    }
    if (changed > 0) {
      report_->not_sent += changed;
      Note(Shown(item.file) + ": " + Plural(changed, "copy", "copies") +
           " of a repeating or many-day item changed or removed in the planner; read-only there, not "
           "sent (change the item where its rule is kept)");
    }
    // The old hashes stay in the item, so the note comes again at later syncs until the copies are
    // remade.
    AddItem(item);
    return;
  }
  SyncFileContent content;
  if (!ReadFile(item.file, content)) {
    AddItem(item);
    return;
  }
  // The old copies are given up only after the file has been read, so an unreadable file costs
  // none of them. They are replaced as a set, even where a new copy equals an old one.
  for (const SyncRecordMark& m : item.records) {
    auto found = records_.find(m.stamp);
    if (found != records_.end()) PlanRemove(found->second, kNone, nullptr);
  }
  SyncFileContentOf(item.file, content, &item);
}

// ---- files not in the last state ----------------------------------------------

void CollectionSync::SyncNewFile(const std::string& name) {
  SyncFileContent content;
  // A file that cannot be read gets no item and so is still new at the next sync.
  if (ReadFile(name, content)) SyncFileContentOf(name, content, nullptr);
}

// Tries the cheapest link first: a UID already in use stops it, read-only content becomes copies,
// then a record is sought by the Stamp in the UID, then by equal content. Only when these fail is
// a record added. The fallback is what the state returns to if the add is not done.
void CollectionSync::SyncFileContentOf(const std::string& name, SyncFileContent& content,
                                       const SyncItem* fallback) {
  if (content.other_kind) return;
  SyncItem item;
  item.uid = content.uid.empty() ? name : content.uid;
  item.file = name;
  SetFile(item, files_[name]);
  if (uids_.count(item.uid) != 0) {
    Note(Shown(name) + ": another file has its UID " + item.uid + "; left alone");
    return;
  }
  if (content.read_only) {
    AddCopies(std::move(item), content, fallback);
    return;
  }
  SyncRecord theirs = std::move(content.records.front());
  uint64_t hash = SyncRecordHash(theirs.table, theirs.bytes);
  std::optional<std::string> ours = StampOfUid(kind_.uid_table(), item.uid);
  if (ours) {
    auto found = records_.find(*ours);
    // Finds the record of a file that carries one of our UIDs although the last state does not
    // link them. A record linked elsewhere is not taken from its item.
    if (found != records_.end() && !found->second.linked) {
      Held& held = found->second;
      held.linked = true;
      item.records = {{*ours, held.hash}};
      if (held.hash == hash) {
        Paired(*ours, theirs);
        AddItem(std::move(item));
      } else {
        PutTextField(&theirs.bytes[4], 16, *ours);
        // Without a last state to fall back on, a conflict not carried out
        // leaves the pair out of the state: the next sync meets it again.
        Conflict(AddItem(std::move(item)), held, std::move(theirs), nullptr);
      }
      return;
    }
  }
  // Equal content on both sides is paired, so an appointment already in both places does not
  // become two records.
  if (const std::string* stamp = Unlinked(hash)) {
    Paired(*stamp, theirs);
    item.records = {{*stamp, hash}};
    AddItem(std::move(item));
    return;
  }
  // The Stamp stays empty until ApplyTables enters the one the added record was given.
  item.records = {{"", hash}};
  PlanAdd(AddItem(std::move(item)), 0, std::move(theirs), ours.value_or(""), fallback, false);
}

void CollectionSync::AddCopies(SyncItem item, const SyncFileContent& content, const SyncItem* fallback) {
  item.read_only = true;
  // Starts the count of days after which SyncReadOnly makes the copies again.
  item.expanded = TodayNumber();
  item.records.clear();
  size_t at = AddItem(std::move(item));
  size_t made = 0;
  for (const SyncRecord& r : content.records) {
    uint64_t hash = SyncRecordHash(r.table, r.bytes);
    if (const std::string* stamp = Unlinked(hash)) {
      Paired(*stamp, r);
      items_[at].records.push_back({*stamp, hash});
    } else {
      items_[at].records.push_back({"", hash});
      // The position of the mark goes into the plan, so the new Stamp reaches the right copy: for
      // the third record that is index 2.
      PlanAdd(at, items_[at].records.size() - 1, r, "", fallback, true);
      ++made;
    }
  }
  // Counts files that gave at least one new copy; the copies themselves are counted in Count.
  if (made > 0) ++report_->copied;
}

// ---- planning -----------------------------------------------------------------

bool CollectionSync::FileTaken(const std::string& name) const {
  // Dropped items do not hold their file name, so a fallback may take it again.
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!dropped_[i] && items_[i].file == name) return true;
  }
  return false;
}

// Plans and file jobs keep the returned index, so items are never erased, only marked in dropped_.
// When a UID comes twice, uids_ points to the later item.
size_t CollectionSync::AddItem(SyncItem item) {
  uids_[item.uid] = items_.size();
  seen_files_[item.file] = true;
  items_.push_back(std::move(item));
  dropped_.push_back(false);
  return items_.size() - 1;
}

// Claims the record it finds, so equal files take different records: with two equal records and
// three such files, two are paired and the third is added. A caller that does not keep the record
// must clear linked again. Matching by content relies on a hash that does not depend on the Stamp.
const std::string* CollectionSync::Unlinked(uint64_t hash) {
  auto [first, last] = unlinked_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    Held& held = records_.at(it->second);
    if (held.linked || held.removed) continue;
    held.linked = true;
    return &it->second;
  }
  return nullptr;
}

void CollectionSync::Conflict(size_t item, Held& held, SyncRecord theirs, const SyncItem* fallback) {
  ++report_->conflicts;
  Note("conflict: " + Shown(items_[item].file) +
       " was changed both here and there; the table keeps its version (written to the file), the "
       "file's is added as a record beginning \"" +
       std::string(kConflictMark) + "\"");
  // Marked before hashing, so that the hash can match a marked copy already in the table. The
  // Stamp is emptied because the copy becomes a record of its own.
  kind_.Mark(theirs, kConflictMark);
  PutTextField(&theirs.bytes[4], 16, "");
  items_[item].records.front().hash = held.hash;
  WriteFileLater(item, held, false, fallback);
  uint64_t hash = SyncRecordHash(theirs.table, theirs.bytes);
  if (const std::string* copy = Unlinked(hash)) {
    // A cut run added this copy already: it only needs its file.
    records_.at(*copy).linked = false;
    return;
  }
  // The file keeps the other version until the copy is in the table.
  file_jobs_.back().after = changes_.size();
  conflict_adds_.push_back(changes_.size());
  // Planned without an item, since the copy's file name depends on its Stamp; NewFilesForUnlinked
  // makes the item through conflict_adds_.
  PlanAdd(kNone, 0, std::move(theirs), "", nullptr, false);
}

// item and record say which mark receives the Stamp. A change and its Planned entry must be pushed
// together, as ApplyTables pairs them by index.
void CollectionSync::PlanAdd(size_t item, size_t record, SyncRecord r, const std::string& stamp,
                             const SyncItem* fallback, bool copy) {
  SyncTableChange c;
  c.kind = SyncTableChange::Kind::Add;
  // The table is chosen from the bytes, so this must come before they are moved away.
  c.to = kind_.TableFor(r.bytes);
  c.now_bytes = std::move(r.bytes);
  c.stamp = stamp;
  changes_.push_back(std::move(c));
  planned_.push_back(
      {item, record, fallback != nullptr, fallback ? *fallback : SyncItem(), copy, std::move(r.tel_types)});
}

void CollectionSync::PlanRewrite(Held& held, SyncRecord now, size_t item, const SyncItem& fallback) {
  SyncTableChange c;
  c.kind = SyncTableChange::Kind::Rewrite;
  c.from = held.table;
  // May differ from the table the record is in now; the rewrite then also moves it.
  c.to = kind_.TableFor(now.bytes);
  c.old_bytes = held.bytes;
  c.now_bytes = std::move(now.bytes);
  changes_.push_back(std::move(c));
  planned_.push_back({item, 0, true, fallback, false, std::move(now.tel_types)});
}

void CollectionSync::PlanRemove(Held& held, size_t item, const SyncItem* fallback) {
  // Keeps the record from being paired by content or given a new file later in this run.
  held.removed = true;
  SyncTableChange c;
  c.kind = SyncTableChange::Kind::Remove;
  c.from = held.table;
  c.old_bytes = held.bytes;
  changes_.push_back(std::move(c));
  planned_.push_back({item, 0, fallback != nullptr, fallback ? *fallback : SyncItem(), false});
}

void CollectionSync::Paired(const std::string& stamp, const SyncRecord& theirs) {
  // The types travel beside the record's bytes, so they are noted even when the table itself needs
  // no change.
  if (theirs.table == TableId::Names) AddTels(paired_tels_, stamp, theirs.bytes, theirs.tel_types);
}

// Sets the item's hash to the version that will be in the file, so the next sync sees the record
// as unchanged. fresh asks for a new text instead of a merge with the existing file, and counts
// the file as added.
void CollectionSync::WriteFileLater(size_t item, const Held& held, bool fresh, const SyncItem* fallback) {
  items_[item].records.front().hash = held.hash;
  file_jobs_.push_back({item, {held.table, held.bytes}, fresh, fallback != nullptr,
                        fallback ? *fallback : SyncItem()});
}

// ---- carrying out -------------------------------------------------------------

bool CollectionSync::ApplyTables(std::string& why) {
  StoreStatus s;
  if (dry_run_) {
    // Lets a dry run take the same path and give the same counts as if the changes had succeeded.
    for (SyncTableChange& c : changes_) c.done = true;
  } else {
    std::set<std::string> reserved;
    if (last_ != nullptr) {
      for (const SyncItem& item : last_->items) {
        // Includes Stamps of records that are gone: if a new record took one, an item that falls
        // back to the last state would point to the wrong record.
        for (const SyncRecordMark& m : item.records) reserved.insert(m.stamp);
      }
    }
    s = ApplySyncChanges(kind_.tables(), changes_, reserved);
  }
  size_t left = 0;
  for (size_t i = 0; i < changes_.size(); ++i) {
    const SyncTableChange& c = changes_[i];
    const Planned& p = planned_[i];
    if (c.done) {
      Count(c, p);
      if (c.kind == SyncTableChange::Kind::Add && p.item != kNone) items_[p.item].records[p.record].stamp = c.stamp;
      continue;
    }
    ++left;
    // A removal has no item of its own. If it was not done, the old item returns, unless another
    // item already holds that file.
    if (p.has_fallback && p.item == kNone) {
      if (!FileTaken(p.fallback.file)) AddItem(p.fallback);
    } else if (p.has_fallback) {
      items_[p.item] = p.fallback;
    } else if (p.item != kNone) {
      // A new pairing has nothing to return to, so it leaves the state and the file is new again
      // next time.
      dropped_[p.item] = true;
    }
  }
  // Checked after the loop, so changes done before the failure already have their counts and
  // Stamps.
  if (!s.ok()) {
    why = "the tables cannot be written: " + StoreErrorText(s.code());
    ++report_->faults;
    return false;
  }
  if (left > 0) {
    Note(Plural(left, "record was", "records were") + " changed in the planner meanwhile; left for the next sync");
  }
  return true;
}

// Only what is in the table now: the adds and rewrites done (an add under
// the Stamp it was given), the cards paired; forgotten are the records this
// run removed and those of the last state that are gone since (a cut run's
// removals among them).
void CollectionSync::KeepTelTypes() {
  if (kind_.id() != SyncKind::Id::Contacts) return;
  std::vector<WrittenTel> written = std::move(paired_tels_);
  std::set<std::string> gone;
  for (size_t i = 0; i < changes_.size(); ++i) {
    const SyncTableChange& c = changes_[i];
    if (!c.done) continue;
    NameRecord n;
    if (c.kind == SyncTableChange::Kind::Remove) {
      if (c.from == TableId::Names && n.Assign(c.old_bytes)) gone.insert(n.Stamp());
    } else if (c.to == TableId::Names && n.Assign(c.now_bytes)) {
      // An add's bytes carry the Stamp it was given, a rewrite's its own.
      AddTels(written, n.Stamp(), c.now_bytes, planned_[i].tel_types);
    }
  }
  if (last_ != nullptr) {
    for (const SyncItem& item : last_->items) {
      for (const SyncRecordMark& m : item.records) {
        // records_ is the table as read at the start, so this finds removals made before this run.
        if (!m.stamp.empty() && records_.count(m.stamp) == 0) gone.insert(m.stamp);
      }
    }
  }
  if (written.empty() && gone.empty()) return;
  std::string why;
  const auto there = [&](const std::string& stamp) { return gone.count(stamp) == 0; };
  if (!UpdateTelTypes(written, there, why)) Note(why.empty() ? std::string(kTelTypesName) + " cannot be written" : why);
}

void CollectionSync::Count(const SyncTableChange& c, const Planned& p) {
  switch (c.kind) {
    // Copies of read-only items are counted apart; a conflict's added record counts as an ordinary
    // addition.
    case SyncTableChange::Kind::Add: ++(p.copy ? report_->copies : report_->table_added); break;
    case SyncTableChange::Kind::Rewrite: ++report_->table_changed; break;
    case SyncTableChange::Kind::Remove: ++report_->table_removed; break;
  }
}

void CollectionSync::NewFilesForUnlinked() {
  // Starts with the listed files and grows with the names given here, so two new items cannot be
  // handed the same name unnoticed.
  std::map<std::string, VdirFile> taken = files_;
  const auto add = [&](const std::string& stamp, TableId table, const std::vector<uint8_t>& bytes) {
    SyncItem item;
    item.uid = UidOfStamp(kind_.uid_table(), stamp);
    // An item with this UID exists already, and a second file for it would clash at the next sync.
    if (uids_.count(item.uid) != 0) return;
    item.file = vdir_.NameFor(item.uid, taken);
    taken[item.file] = VdirFile();
    item.records = {{stamp, SyncRecordHash(table, bytes)}};
    size_t at = AddItem(std::move(item));
    file_jobs_.push_back({at, {table, bytes}, true, false, SyncItem()});
  };
  for (const auto& [stamp, held] : records_) {
    if (!held.linked && !held.removed) add(stamp, held.table, held.bytes);
  }
  // records_ was filled before the tables were written, so the conflict copies added since are not
  // in it and need this second pass.
  for (size_t i : conflict_adds_) {
    if (dry_run_) {
      ++report_->file_added;  // its stamp, and so its file's name, is not taken in a dry run
    } else if (changes_[i].done) {
      add(changes_[i].stamp, changes_[i].to, changes_[i].now_bytes);
    }
  }
}

void CollectionSync::ApplyFiles() {
  std::vector<Vdir::Write> writes;
  std::vector<size_t> jobs;
  for (size_t j = 0; j < file_jobs_.size(); ++j) {
    const FileJob& job = file_jobs_[j];
    const SyncItem& item = items_[job.item];
    // The copy of the file's version did not reach the table, so the file must stay: it is the
    // only place that still holds that version.
    if (job.after != kNone && !changes_[job.after].done) {
      FileJobFailed(job);
      continue;
    }
    auto listed = files_.find(item.file);
    VdirFile now;
    bool exists = vdir_.Stat(item.file, now);
    // The file must still be as listed, and a new name must still be free. This keeps an edit made
    // during the run from being overwritten.
    if (exists != (listed != files_.end()) || (exists && !(now == listed->second))) {
      Note(Shown(item.file) + ": changed meanwhile; left for the next sync");
      FileJobFailed(job);
      continue;
    }
    std::string existing, why;
    // Only a change to an existing file hands its present text to FileText; a fresh file and a dry
    // run do not read it.
    bool merge = !job.fresh && exists && !dry_run_ && vdir_.Read(item.file, existing, why);
    writes.push_back({item.file, dry_run_ ? std::string()
                                          : kind_.FileText(job.record, item.uid, window_, merge ? &existing : nullptr)});
    // Kept in step with writes, because jobs skipped above make the positions in file_jobs_
    // differ.
    jobs.push_back(j);
  }
  std::vector<std::string> written;
  std::string why;
  bool ok = dry_run_ || vdir_.WriteAll(writes, written, why);
  for (size_t k = 0; k < jobs.size(); ++k) {
    const FileJob& job = file_jobs_[jobs[k]];
    VdirFile stat;
    // The files written are taken to be the first ones of the list: with three of five written,
    // jobs 0 to 2 get new marks and 3 and 4 count as failed.
    if (dry_run_ || (k < written.size() && vdir_.Stat(items_[job.item].file, stat))) {
      SetFile(items_[job.item], stat);
      ++(job.fresh ? report_->file_added : report_->file_changed);
    } else {
      FileJobFailed(job);
    }
  }
  if (!ok) {
    ++report_->faults;
    Note(vdir_.dir() + ": " + why);
  }
  for (const SyncItem& item : removals_) {
    if (dry_run_ || vdir_.Remove(item.file, why)) {
      ++report_->file_removed;
    } else {
      ++report_->faults;
      Note(vdir_.dir() + ": " + why);
      // Back in the state with its record still missing, the item is planned for removal again
      // next time.
      AddItem(item);
    }
  }
}

// Takes back what WriteFileLater entered in the item. With the old hash restored, the record
// differs from the state again and the write is retried; a dropped item leaves its record unlinked
// for the next sync.
void CollectionSync::FileJobFailed(const FileJob& job) {
  if (job.has_fallback) {
    items_[job.item] = job.fallback;
  } else {
    dropped_[job.item] = true;
  }
}

}  // namespace calvora::interchange
