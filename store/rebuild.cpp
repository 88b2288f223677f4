// Rebuilding a table from its records.
//
// Files: D.DAT (data), I.IX (index), D.DIA (journal), S.SAV (the old data
// file while its records are copied), S.SVC (a copy to S.SAV on another drive
// until it is complete), D.MSG (records dropped as duplicates).
// Message file, per dropped record:
//   "Key " + key text + CR LF
//   "with Number " + key number in decimal + " duplicate!" + CR LF
//   "Dump follows" + CR LF
//   the record's RecordLength bytes as stored, no line end.
//
// Interruptions (program end; an exit signal stops the rebuild at the next
// record copied or key entry inserted, which are such points):
//  - before the rename: nothing changed.
//  - after it: S.SAV holds the old records; the next rebuild takes them up.
//  - while copying: the new D.DAT carries the modified mark, so the next open
//    asks for a rebuild, which discards the partial copy and starts again
//    from S.SAV.
//  - after copying: D.DAT is complete and marked modified again before S.SAV
//    goes, so an interruption leads to a rebuild from D.DAT alone.
// Keys are built one key at a time, each key's entries inserted in key order
// (dense pages, the cache kept on the rightmost path); which records are
// dropped, and the message file, are those of inserting record by record.
// The new table is created with the mark already set, so that an
// interruption between its creation and the first copied record also leads
// to a rebuild (from S.SAV) rather than to an empty table; a rebuild that
// fails closes the table without writing its header, so the mark stays.
// A S.SAV found beside an unmarked D.DAT (records stored after an earlier
// interruption) is merged first: D.DAT's live records are appended to S.SAV
// under a marker in S.SAV's discarded header slot, then D.DAT is marked. The
// mark is the commit point: an unmarked D.DAT with a marker in S.SAV means the
// append was cut short, and S.SAV is cut back to the length the marker holds.
// A length that cannot be S.SAV's own (not whole slots, or beyond the file's
// end) is damage: S.SAV is kept whole to its end and the note says so.
//   | S.SAV slot 0 offset | size | merge marker                      |
//   | 0                   | 4    | "CVMG"                            |
//   | 4                   | 4    | length of S.SAV before the append |
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "store/data_file.h"
#include "store/table_file.h"
#include "store/store.h"
#include "store/open_tables.h"
#include "store/store_status.h"
#include "store/table_block.h"
#include "store/table_names.h"

namespace calvora {

using namespace store;

namespace {

RebuildNotes g_notes;

constexpr uint8_t kMergeMagic[4] = {'C', 'V', 'M', 'G'};
constexpr uint32_t kCopyUnit = 2048;
constexpr uint32_t kCopyMax = 63488;
constexpr uint16_t kTextWriteError = 101;  // text file error: disk write error

void KeepStatus(bool ok, uint16_t err) {
  StoreOK = ok;
  StoreError = err;
}

// Closes `f` without touching the status pair.
void CloseQuietly(TableFile& f) {
  StatusKeeper keep;
  f.Close();
}

// save_lock holds the exclusive lock of the save file's contents from the
// moment they are set aside until the save file is deleted, so that no
// other rebuild takes them up and no open of the missing data file gives up
// meanwhile (see WaitForRebuild in table.cpp).
struct RebuildFiles {
  NameParts parts;
  TableFile data, index, save, message, save_lock;

  RebuildFiles() = default;
  RebuildFiles(const RebuildFiles&) = delete;
  RebuildFiles& operator=(const RebuildFiles&) = delete;
  ~RebuildFiles() {
    CloseQuietly(save_lock);
    CloseQuietly(save);
    CloseQuietly(data);
  }
};

bool ReadMark(TableFile& f, bool& marked) {
  uint8_t mark = 0;
  uint32_t done = 0;
  if (!f.ReadSomeAt(kDataModified, &mark, 1, done)) return false;
  marked = done == 1 && mark != 0;
  return true;
}

bool WriteMark(TableFile& f) {
  const uint8_t one = 1;
  return f.WriteAt(kDataModified, &one, 1) && f.Commit();
}

bool ReadMarker(TableFile& save, bool& present, uint32_t& length) {
  uint8_t m[8] = {};
  uint32_t done = 0;
  if (!save.ReadSomeAt(0, m, 8, done)) return false;
  present = done == 8 && std::memcmp(m, kMergeMagic, 4) == 0;
  length = get_u32le(m + 4);
  return true;
}

bool ClearMarker(TableFile& save) {
  bool present = false;
  uint32_t length = 0;
  if (!ReadMarker(save, present, length)) return false;
  if (!present) return true;
  const uint8_t zeros[8] = {};
  return save.WriteAt(0, zeros, 8) && save.Commit();
}

// Reads slots first..last of `f` in chunks of whole slots and hands each
// full slot to `each(number, bytes)`; stops early at the end of the file.
template <typename Each>
bool ForEachSlot(TableFile& f, uint32_t rl, uint32_t first, uint32_t last, std::vector<uint8_t>& chunk,
                 Each each) {
  const uint32_t per = static_cast<uint32_t>(chunk.size()) / rl;
  for (uint32_t r = first; r <= last;) {
    const uint64_t pos = uint64_t{r} * rl;
    if (pos + rl > UINT32_MAX) return true;
    const uint32_t want = std::min<uint32_t>(per, last - r + 1);
    uint32_t done = 0;
    if (!f.ReadSomeAt(static_cast<uint32_t>(pos), chunk.data(), want * rl, done)) return false;
    const uint32_t got = done / rl;
    for (uint32_t i = 0; i < got; ++i) {
      if (!each(r + i, std::span<const uint8_t>(chunk.data() + i * rl, rl))) return false;
    }
    if (got < want) return true;  // a short read is the normal end
    r += got;
  }
  return true;
}

// Appends the live records of `data` to the save file; see the notes above.
bool MergeIntoSave(TableFile& data, TableFile& save, uint32_t rl) {
  bool present = false;
  uint32_t before = 0;
  if (!ReadMarker(save, present, before)) return false;
  uint32_t size = 0;
  if (!save.Size(size)) return false;
  if (present && (before < rl || before % rl != 0 || before > size)) {
    g_notes.damaged_merge_marker = true;
    g_notes.marker_length = before;
    g_notes.save_size = size;
    present = false;
  }
  if (!present) {
    before = std::max<uint32_t>(size / rl, 1) * rl;
    uint8_t m[8];
    std::memcpy(m, kMergeMagic, 4);
    put_u32le(m + 4, before);
    if (!save.WriteAt(0, m, 8) || !save.Commit()) return false;
  }
  if (!save.Truncate(before)) return false;
  std::vector<uint8_t> chunk(std::max<uint32_t>(kCopyMax / rl, 1) * rl);
  uint32_t at = before;
  const bool ok =
      ForEachSlot(data, rl, 1, UINT32_MAX / rl, chunk, [&](uint32_t, std::span<const uint8_t> slot) {
        if (get_u32le(slot.data()) != 0) return true;
        if (uint64_t{at} + rl > UINT32_MAX) return Fail(kErrWriteIncomplete);
        if (!save.WriteAt(at, slot.data(), rl)) return false;
        at += rl;
        return true;
      });
  if (!ok) return false;
  return save.Commit() && WriteMark(data) && ClearMarker(save);
}

// A save file beside the data file: merge or discard the data file.
bool TakeUpSave(RebuildFiles& f, uint32_t rl) {
  if (!f.save.Open(OpenMode::ReadWrite)) return false;
  bool ok = true;
  if (f.data.is_open()) {
    bool marked = false;
    ok = ReadMark(f.data, marked) && (marked ? ClearMarker(f.save) : MergeIntoSave(f.data, f.save, rl));
  } else {
    ok = ClearMarker(f.save);
  }
  const bool was_ok = StoreOK;
  const uint16_t err = StoreError;
  f.save.Close();
  KeepStatus(was_ok && StoreOK, was_ok ? StoreError : err);
  return ok && StoreOK;
}

// Closes `f`, keeping the status of an earlier failure.
void CloseKeeping(TableFile& f) {
  const uint16_t err = StoreError;
  f.Close();
  KeepStatus(false, err);
}

bool CopyBytes(TableFile& from, TableFile& to, std::vector<uint8_t>& buf) {
  const uint32_t size = static_cast<uint32_t>(buf.size());
  for (uint32_t pos = 0;;) {
    uint32_t done = 0;
    if (!from.ReadSomeAt(pos, buf.data(), size, done)) return false;
    if (done == 0) return true;
    if (!to.WriteAt(pos, buf.data(), done)) return false;
    pos += done;
  }
}

// Copies `from` into a new file `to`, forced. On a failure both files are
// closed and `to` is deleted: a partial copy must never be taken for a save
// file.
bool CopyFile(TableFile& from, TableFile& to) {
  uint32_t size = kCopyMax;
  std::vector<uint8_t> buf;
  while (buf.empty() && size >= kCopyUnit) {
    try {
      buf.resize(size);
    } catch (const std::bad_alloc&) {
      size -= kCopyUnit;
    }
  }
  if (buf.empty()) return Fail(kErrCopyMemory);
  if (!from.Open(OpenMode::ReadOnly)) return false;
  if (!to.Create()) {
    CloseKeeping(from);
    return false;
  }
  if (CopyBytes(from, to, buf) && to.Commit() && to.Close() && from.Close()) return true;
  const uint16_t err = StoreError;
  from.Close();
  to.Close();
  to.Delete();
  KeepStatus(false, err);
  return false;
}

// Takes the exclusive lock of `path` into f.save_lock. OUT: gone when the
// file was deleted or replaced while we waited (nothing locked then).
bool LockSave(RebuildFiles& f, const std::string& path, bool& gone) {
  gone = false;
  f.save_lock.Prepare(path);
  if (!f.save_lock.Open(OpenMode::ReadOnly)) {
    if (StoreError != kErrFileNotFound) return false;
    ResetStatus();
    gone = true;
    return true;
  }
  if (!f.save_lock.Lock(true, State().lock_wait_ms)) {
    CloseKeeping(f.save_lock);
    return false;
  }
  if (f.save_lock.StillAtPath()) return true;
  CloseQuietly(f.save_lock);
  gone = true;
  return true;
}

// Step 3, save file out of the rename's reach: the copy goes to a scratch
// name and becomes S.SAV only when complete, forced and locked. D.DAT is
// marked first, so that once S.SAV exists beside it the next rebuild takes
// S.SAV up and discards D.DAT instead of appending D.DAT's records to it again.
bool CopyAside(RebuildFiles& f) {
  if (f.data.is_open() && !WriteMark(f.data)) return false;
  TableFile source, copy;
  source.Prepare(f.data.path());
  copy.Prepare(FileNameFor(f.parts.save, kExtSaveCopy));
  if (!CopyFile(source, copy)) return false;
  bool gone = false;
  if (!LockSave(f, copy.path(), gone) || gone || !copy.RenameTo(f.save.path())) {
    const bool ok = StoreOK;
    const uint16_t err = ok ? kErrFileNotFound : StoreError;
    CloseQuietly(f.save_lock);
    copy.Delete();
    KeepStatus(false, err);
    return false;
  }
  return source.Delete();
}

// Opens and locks the data file if there is one. OUT: again when it was
// renamed or deleted while we looked or waited for its lock (nothing of it
// held then).
bool LockData(RebuildFiles& f, bool& again) {
  again = false;
  if (!f.data.Exists()) return true;
  if (!f.data.Open(OpenMode::ReadWrite)) {
    if (StoreError != kErrFileNotFound) return false;
    ResetStatus();
    again = true;
    return true;
  }
  if (!f.data.Lock(true, State().lock_wait_ms)) {
    CloseKeeping(f.data);
    return false;
  }
  if (f.data.StillAtPath()) return true;
  CloseQuietly(f.data);
  again = true;
  return true;
}

// One attempt at step 3. OUT: again when another rebuild moved the files
// while we waited for a lock; nothing is held then. Locks are taken save file
// first: a rebuild at work holds the save file's lock while it creates and
// opens the new data file, so a second rebuild waits for the first to finish
// instead of holding the new data file against it.
bool SetAsideOnce(RebuildFiles& f, uint32_t rl, bool& again) {
  const bool separate_save = f.parts.save != f.parts.data;
  bool have_save = false;
  if (f.save.Exists()) {
    if (!LockSave(f, f.save.path(), again) || again) return false;
    have_save = true;
  }
  if (!LockData(f, again) || again) {
    const bool ok = StoreOK;
    const uint16_t err = StoreError;
    CloseQuietly(f.save_lock);
    KeepStatus(ok, err);
    return false;
  }
  if (!have_save && f.data.is_open() && f.data.RenameTo(f.save.path())) {
    // The locked file is now the save file: its lock goes with it.
    f.save_lock = f.data;
    f.data.Prepare(f.data.path());
    ResetStatus();
    return true;
  }
  const uint16_t rename_err = StoreOK ? 0 : StoreError;
  ResetStatus();
  bool ok = true;
  if (have_save) {
    ok = TakeUpSave(f, rl);
  } else if (f.save.Exists()) {
    again = true;  // set aside by another rebuild since we looked
    ok = false;
  } else if (f.data.is_open() && !separate_save) {
    ok = Fail(rename_err != 0 ? rename_err : kErrOtherDos);  // the rename itself failed
  } else if (!separate_save) {
    ok = Fail(kErrNoSourceFile);
  } else {
    f.index.Delete();
    ResetStatus();
    ok = CopyAside(f);
  }
  const bool was_ok = StoreOK;
  const uint16_t err = StoreError;
  f.data.Close();
  if (again) CloseQuietly(f.save_lock);
  KeepStatus(was_ok, err);
  return ok && was_ok;
}

// Step 3: sets the old records aside in S.SAV, under save_lock.
bool SetAside(RebuildFiles& f, uint32_t rl) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    bool again = false;
    const bool ok = SetAsideOnce(f, rl, again);
    if (!again) return ok;
    ResetStatus();
  }
  return Fail(kErrOtherDos);  // the files kept moving: another rebuild is at work
}

bool WriteText(TableFile& f, uint32_t& pos, const void* bytes, uint32_t size) {
  uint32_t done = 0;
  const DosError e = FileWriteAt(f.handle(), pos, bytes, size, &done);
  if (e != kDosOk) return Fail(static_cast<uint16_t>(kErrTextFileBase + e));
  if (done != size) return Fail(kErrTextFileBase + kTextWriteError);
  pos += size;
  return true;
}

struct MessageFile {
  TableFile file;
  uint32_t pos = 0;

  bool Report(const std::string& text, int key, std::span<const uint8_t> record) {
    if (!file.is_open()) {
      int h = -1;
      const DosError e = FileCreate(file.path(), &h);
      if (e != kDosOk) return Fail(static_cast<uint16_t>(kErrTextFileBase + e));
      FileClose(h);
      if (!file.Open(OpenMode::ReadWrite)) return false;
    }
    const std::string head =
        "Key " + text + "\r\nwith Number " + std::to_string(key) + " duplicate!\r\nDump follows\r\n";
    return WriteText(file, pos, head.data(), static_cast<uint32_t>(head.size())) &&
           WriteText(file, pos, record.data(), static_cast<uint32_t>(record.size()));
  }
};

// Step 6: copies every slot in use from the save file into the new table.
bool CopyRecords(TableHandle t, TableFile& save, uint32_t rl, std::vector<uint8_t>& chunk) {
  if (!save.Open(OpenMode::ReadOnly)) return false;
  return ForEachSlot(save, rl, 1, UINT32_MAX / rl, chunk, [&](uint32_t, std::span<const uint8_t> slot) {
    if (PendingExitSignal() != 0) return Fail(kErrRebuildStopped);
    if (get_u32le(slot.data()) != 0) return true;
    uint32_t no = 0;
    if (!StoreInsertRecord(t, no, slot).ok()) return false;
    ++g_notes.records_copied;
    return true;
  });
}

std::string BuildKey(const KeyBuilder& build, std::span<const uint8_t> record, int key) {
  std::string text = build(record, key);
  if (text.size() > static_cast<size_t>(kMaxKeyLength)) text.resize(kMaxKeyLength);
  return text;
}

// One entry to insert: the key text and its record.
struct Pending {
  std::string text;
  uint32_t record;
};

// Step 8.3: drops record r, whose key k is a duplicate.
bool DropRecord(TableHandle t, uint32_t r, int k, const std::string& text, const KeyBuilder& build,
                std::vector<uint8_t>& rec, MessageFile& msg) {
  if (!StoreReadRecord(t, r, rec).ok()) return false;
  if (!msg.Report(text, k, rec)) return false;
  ++g_notes.records_dropped;
  for (int j = 1; j < k; ++j) {
    if (!StoreRemoveKey(t, j, r, BuildKey(build, rec, j)).ok()) return false;
  }
  return StoreFreeRecord(t, r).ok();
}

// Key k of every live record, in the key's order (texts as unsigned bytes,
// then record numbers).
bool CollectKey(TableHandle t, int k, uint32_t n, const KeyBuilder& build, std::vector<uint8_t>& chunk,
                std::vector<Pending>& out) {
  out.clear();
  const bool ok = ForEachSlot(t->data_file, t->data.record_length, 1, n, chunk,
                              [&](uint32_t r, std::span<const uint8_t> rec) {
                                if (get_u32le(rec.data()) == 0) out.push_back({BuildKey(build, rec, k), r});
                                return true;
                              });
  if (!ok) return false;
  std::sort(out.begin(), out.end(), [](const Pending& a, const Pending& b) {
    const int c = std::string_view(a.text).compare(b.text);  // char_traits<char> compares unsigned
    return c != 0 ? c < 0 : a.record < b.record;
  });
  return true;
}

// Step 8 for key k. Entries go in in key order, which fills the pages densely
// and keeps the cache on the rightmost path; the outcome is that of inserting
// record by record: of the records sharing a text of a key without equal
// keys, the lowest numbered stays and the others are dropped, in record order.
bool BuildKey(TableHandle t, int k, uint32_t n, const KeyBuilder& build, std::vector<uint8_t>& chunk,
              std::vector<uint8_t>& rec, std::vector<Pending>& entries, MessageFile& msg) {
  if (!CollectKey(t, k, n, build, chunk, entries)) return false;
  std::vector<Pending> drops;
  for (const Pending& e : entries) {
    if (PendingExitSignal() != 0) return Fail(kErrRebuildStopped);
    if (StoreInsertKey(t, k, e.record, e.text).ok()) continue;
    if (StoreError != kErrDuplicateKey) return false;
    drops.push_back(e);
  }
  ResetStatus();
  std::sort(drops.begin(), drops.end(),
            [](const Pending& a, const Pending& b) { return a.record < b.record; });
  for (const Pending& d : drops) {
    if (!DropRecord(t, d.record, k, d.text, build, rec, msg)) return false;
  }
  return true;
}

// Step 8: builds every key of every record.
bool BuildKeys(TableHandle t, int key_count, const KeyBuilder& build, std::vector<uint8_t>& chunk,
               std::vector<uint8_t>& rec, MessageFile& msg) {
  const uint32_t n = StoreLiveCount(t);
  std::vector<Pending> entries;
  try {
    entries.reserve(n);
  } catch (const std::bad_alloc&) {
    return Fail(kErrRebuildMemory);
  }
  for (int k = 1; k <= key_count; ++k) {
    if (!BuildKey(t, k, n, build, chunk, rec, entries, msg)) return false;
  }
  return true;
}

// Writes the copied table's header with the modified mark kept: the keys are
// still to be built when the save file goes.
bool MarkTable(TableHandle t) {
  uint8_t bytes[kDataHeaderSize];
  EncodeDataHeader(t->data, t->key_count, true, bytes);
  if (!t->data_file.WriteAt(0, bytes, kDataHeaderSize) || !t->data_file.Commit()) return false;
  t->data.header_changed = false;
  t->modified = true;
  return true;
}

bool FillTable(TableHandle t, RebuildFiles& f, int key_count, const KeyBuilder& build, uint32_t rl,
               MessageFile& msg) {
  std::vector<uint8_t> chunk, rec;
  try {
    chunk.resize(std::max<uint32_t>(kCopyMax / rl, 1) * rl);
    rec.resize(rl);
  } catch (const std::bad_alloc&) {
    return Fail(kErrRebuildMemory);
  }
  if (!CopyRecords(t, f.save, rl, chunk)) return false;
  if (!MarkTable(t) || !f.save.Close() || !f.save.Delete()) return false;
  CloseQuietly(f.save_lock);  // the records are in the new, locked data file
  return BuildKeys(t, key_count, build, chunk, rec, msg);
}

}  // namespace

const RebuildNotes& StoreLastRebuildNotes() { return g_notes; }

StoreStatus StoreRebuildTable(std::string_view name, uint32_t record_length, int key_count,
                              const KeyDescriptions& keys, const KeyBuilder& build_key) {
  // The inner operations' ends are no safe points: closing the new table
  // before its keys are built would clear its modified mark.
  ExitDeferral defer;
  ResetStatus();
  g_notes = RebuildNotes{};
  if (!ValidateStarted()) return Result();
  if (record_length >= 65536) return (Fail(kErrRebuildRecordLength), Result());
  if (record_length < kMinRecordLength) return (Fail(kErrRecordTooShort), Result());
  RebuildFiles f;
  f.parts = SplitTableName(name);
  if (f.parts.save == f.parts.index) f.parts.save = f.parts.data;
  f.data.Prepare(FileNameFor(f.parts.data, kExtData));
  f.index.Prepare(FileNameFor(f.parts.index, kExtIndex));
  f.save.Prepare(FileNameFor(f.parts.save, kExtSave));
  if (!SetAside(f, record_length)) return Result();
  const std::string table = f.parts.data + ";" + f.parts.index;
  if (!CreateTable(table, record_length, key_count, keys, true, State().lock_wait_ms).ok()) {
    return Result();
  }
  TableHandle t = nullptr;
  if (!OpenTable(t, table, false, false, true).ok()) return Result();
  MessageFile msg;
  msg.file.Prepare(FileNameFor(f.parts.data, kExtMessage));
  const bool ok = FillTable(t, f, key_count, build_key, record_length, msg);
  const bool was_ok = StoreOK;
  const uint16_t err = StoreError;
  f.save.Close();
  msg.file.Close();
  if (!ok || !was_ok) {
    CloseWithoutWriteBack(t);
    KeepStatus(false, err);
    return Result();
  }
  // A failed write-back must not leave the table open (and locked) behind a
  // lost handle; its header is then unwritten, so the mark stays.
  if (!StoreCloseTable(t).ok() && t != nullptr) {
    const uint16_t close_err = StoreError;
    CloseWithoutWriteBack(t);
    KeepStatus(false, close_err);
  }
  return Result();
}

}  // namespace calvora
