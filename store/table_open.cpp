// Opening a table: the journal, the data file under its lock (found again
// when a rebuild renames it meanwhile), the headers, the undo of an
// interrupted change.
#include <algorithm>
#include <new>
#include <string>

#include "store/journal.h"
#include "store/open_tables.h"
#include "store/page_cache.h"
#include "store/pager.h"
#include "store/store.h"
#include "store/store_status.h"
#include "store/table_files.h"
#include "store/table_names.h"

namespace calvora {
namespace store {
namespace {

// A missing data file beside a save file may be a rebuild in progress, which
// holds the save file's exclusive lock until the new data file is complete:
// waits for that lock to go. Reports nothing: the caller opens again.
void WaitForRebuild(const std::string& save_path) {
  TableFile save;
  save.Prepare(save_path);
  if (!save.Exists() || !save.Open(OpenMode::ReadOnly)) return;
  save.Lock(false, State().lock_wait_ms);
  save.Close();
}

// Opens the data file and takes its lock. A rebuild may rename the file
// while we wait; the lock must then be taken again on the file now named.
// OUT: lock_refused when another process kept its lock past the wait.
bool OpenLockedData(TableBlock& t, bool read_only, const std::string& save_path, bool& lock_refused) {
  const OpenMode mode = read_only ? OpenMode::ReadOnly : OpenMode::ReadWrite;
  lock_refused = false;
  bool waited = false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!t.data_file.Open(mode)) {
      if (StoreError != kErrFileNotFound || waited) return false;
      waited = true;
      WaitForRebuild(save_path);
      ResetStatus();
      continue;
    }
    if (!t.data_file.Lock(!read_only, State().lock_wait_ms)) {
      lock_refused = true;
      return false;
    }
    if (t.data_file.StillAtPath()) return true;
    if (!t.data_file.Close()) return false;
  }
  return Fail(kErrFileNotFound);
}

bool ReadDataHeader(TableBlock& t) {
  uint8_t bytes[kDataHeaderSize];
  if (!t.data_file.ReadAt(0, bytes, kDataHeaderSize)) {
    // A data file cut short of its header is what an interrupted creation
    // leaves; only a rebuild can bring the table back.
    return StoreError == kErrReadPastEnd ? Fail(kErrNeedsRebuild) : false;
  }
  bool marked = false;
  DecodeDataHeader(bytes, t.data, t.key_count, marked);
  if (t.key_count > kMaxKeys) return Fail(kErrHeaderKeyCount);
  // A header never written (interrupted creation): only a rebuild helps.
  if (t.data.record_length < kMinRecordLength) return Fail(kErrNeedsRebuild);
  // More freed slots than slots is damage (the live count would wrap); the
  // rebuild reads the slots themselves and repairs it.
  if (t.data.free_count > t.data.slots) return Fail(kErrNeedsRebuild);
  try {
    t.keys.assign(static_cast<size_t>(t.key_count) + 1, KeyState{});
    t.change.journaled_pages.reserve(64);
    t.journal_buf.reserve(16384);
  } catch (const std::bad_alloc&) {
    return Fail(kErrNoKeyStateMemory);
  }
  t.modified = marked;  // checked after the index is read
  t.mark_on_disk = marked;
  return true;
}

bool ReadKeyHeaders(TableBlock& t) {
  t.row_size = 0;
  t.rows = 0;
  for (int k = 1; k <= t.key_count; ++k) {
    KeyState& ks = t.keys[static_cast<size_t>(k)];
    ks.offset = t.row_size;
    uint8_t bytes[kKeyHeaderSize];
    if (!t.index_file.ReadAt(ks.offset, bytes, kKeyHeaderSize)) {
      return StoreError == kErrReadPastEnd ? Fail(kErrNeedsRebuild) : false;
    }
    DecodeKeyHeader(bytes, ks.h);
    if (ks.h.page_size == 0) return Fail(kErrNeedsRebuild);  // creation cut short
    if (ks.h.page_size < 564 || (ks.h.page_size - 564) % 62 != 0) return Fail(kErrStoredPageSize);
    const uint32_t len = (ks.h.page_size - 564) / 62;
    if (len < 1 || len > kMaxKeyLength) return Fail(kErrStoredKeyLength);
    ks.length = static_cast<int>(len);
    t.row_size += ks.h.page_size;
    t.rows = std::max(t.rows, ks.h.pages_taken);
  }
  if (uint64_t{t.rows + 1} * t.row_size > UINT32_MAX) return Fail(kErrCorrupt);
  return true;
}

bool OpenIndex(TableBlock& t, bool read_only) {
  if (t.key_count == 0) return true;
  if (!t.index_file.Open(read_only ? OpenMode::ReadOnly : OpenMode::ReadWrite)) {
    if (StoreError != kErrTooManyFiles && StoreError != kErrDriveNotReady) {
      return Fail(kErrNeedsRebuild);
    }
    return false;
  }
  return ReadKeyHeaders(t);
}

// Step 1 of an open: the journal file. OUT: existed, created.
bool OpenJournal(TableBlock& t, bool use_journal, bool& existed, bool& created) {
  existed = t.journal_file.Exists();
  created = false;
  if (existed) return t.journal_file.Open(OpenMode::ReadWrite);
  if (!use_journal) return true;
  const uint8_t one = 0;
  if (!t.journal_file.Create()) return false;
  created = true;
  if (!t.journal_file.WriteAt(0, &one, 1) || !t.journal_file.Close()) return false;
  return t.journal_file.Open(OpenMode::ReadWrite);
}

// Read-only: a journal longer than 1 byte holds an interrupted change.
bool CheckJournalReadOnly(TableBlock& t) {
  if (!t.journal_file.Exists()) return true;
  if (!t.journal_file.Open(OpenMode::ReadOnly)) return false;
  uint32_t size = 0;
  const bool ok = t.journal_file.Size(size);
  CloseQuietly(t.journal_file);
  if (!ok) return false;
  return size > 1 ? Fail(kErrJournalPending) : true;
}

bool SettleJournal(TableBlock& t, bool existed) {
  t.journal_pos = 1;
  t.journal_written = 1;
  if (!existed) return true;
  uint32_t size = 0;
  if (!t.journal_file.Size(size)) return false;
  if (size == 1) return true;
  t.journal_pos = size;
  t.journal_written = size;
  return Undo(t);
}

void AbandonOpen(TableBlock* t, bool journal_created) {
  Cache().ReleaseTable(t);
  Unlist(t);
  CloseQuietly(t->index_file);
  CloseQuietly(t->data_file);
  if (journal_created) {
    DeleteQuietly(t->journal_file);
  } else {
    CloseQuietly(t->journal_file);
  }
  delete t;
}

bool OpenSteps(TableBlock& t, bool use_journal, bool read_only, bool accept_marked,
               const std::string& save_path, bool& journal_created) {
  bool existed = false;
  if (!read_only && !OpenJournal(t, use_journal, existed, journal_created)) return false;
  bool lock_refused = false;
  if (!OpenLockedData(t, read_only, save_path, lock_refused)) {
    // The lock's holder may have opened the journal we created meanwhile: a
    // 1-byte journal is clean, so it stays.
    if (lock_refused) journal_created = false;
    return false;
  }
  if (!ReadDataHeader(t)) return false;
  if (!OpenIndex(t, read_only)) return false;
  if (t.modified && !accept_marked) return Fail(kErrNeedsRebuild);
  if (read_only) return CheckJournalReadOnly(t);
  try {
    State().open.push_back(&t);
  } catch (const std::bad_alloc&) {
    return Fail(kErrNoOpenMemory);
  }
  if (!SettleJournal(t, existed)) return false;
  if (use_journal) return true;
  if (t.journal_file.is_open()) {
    if (!t.journal_file.Close() || !t.journal_file.Delete()) return false;
  }
  return true;
}

}  // namespace

StoreStatus OpenTable(TableHandle& handle, std::string_view name, bool use_journal, bool read_only,
                      bool accept_marked) {
  ResetStatus();
  if (!ValidateStarted()) return Result();
  TableBlock* t = new (std::nothrow) TableBlock;
  if (t == nullptr) {
    Fail(kErrNoOpenMemory);
    return Result();
  }
  const NameParts parts = SplitTableName(name);
  t->data_file.Prepare(FileNameFor(parts.data, kExtData));
  t->index_file.Prepare(FileNameFor(parts.index, kExtIndex));
  t->journal_file.Prepare(FileNameFor(parts.data, kExtJournal));
  t->journal = use_journal && !read_only;
  t->read_only = read_only;
  bool journal_created = false;
  if (!OpenSteps(*t, use_journal, read_only, accept_marked, FileNameFor(parts.save, kExtSave),
                 journal_created)) {
    AbandonOpen(t, journal_created);
    return Result();
  }
  if (read_only) State().open.push_back(t);
  t->modified = accept_marked && t->modified;
  t->magic = kTableMagic;
  handle = t;
  return Result();
}

}  // namespace store

using namespace store;

StoreStatus StoreOpenTable(TableHandle& handle, std::string_view name, bool use_journal) {
  return OpenTable(handle, name, use_journal, false, false);
}

StoreStatus StoreOpenTableReadOnly(TableHandle& handle, std::string_view name) {
  return OpenTable(handle, name, false, true, false);
}

}  // namespace calvora
