// Store lifecycle and tables: start and stop, create, open, flush and close.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "platform/exit_chain.h"
#include "store/journal.h"
#include "store/page_cache.h"
#include "store/pager.h"
#include "store/store.h"
#include "store/store_state.h"
#include "store/store_status.h"
#include "store/table_names.h"

namespace calvora {

bool StoreOK = true;
uint16_t StoreError = 0;

namespace store {

// Never destroyed, like the page cache: exit steps may run late.
StoreState& State() {
  static StoreState* s = new StoreState;
  return *s;
}

bool ValidateStarted() { return State().started ? true : Fail(kErrNotStarted); }

bool ValidateHandle(TableHandle h) {
  if (!ValidateStarted()) return false;
  const auto& open = State().open;
  if (h == nullptr || std::find(open.begin(), open.end(), h) == open.end()) {
    return Fail(kErrBadTableHandle);
  }
  return h->magic == kTableMagic ? true : Fail(kErrBadTableHandle);
}

bool ValidateKey(TableHandle h, int key) {
  if (!ValidateHandle(h)) return false;
  return key >= 1 && key <= h->key_count ? true : Fail(kErrBadKeyNumber);
}

bool ValidateWritable(TableHandle h) { return h->read_only ? Fail(kErrReadOnly) : true; }

namespace {

constexpr int kMaxUnlimitedBuffers = 1024;
constexpr int kPlannerBuffers = 8;

uint64_t AvailableMemory() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  uint64_t kb = 0;
  std::string unit;
  while (in >> name >> kb >> unit) {
    if (name == "MemAvailable:") return kb * 1024;
  }
  return UINT64_MAX / 2;
}

// How many buffers fit beyond the reserve, up to the limit.
int BufferBudget(uint32_t reserve) {
  int limit = kMaxUnlimitedBuffers;
  uint64_t keep = reserve;
  if (reserve >= kPlannerReserve) {
    keep = reserve - kPlannerReserve;
    limit = kPlannerBuffers;
  }
  const uint64_t avail = AvailableMemory();
  const uint64_t each = sizeof(PageBuffer) + 2 * sizeof(int);
  if (avail <= keep) return 0;
  return static_cast<int>(std::min<uint64_t>(limit, (avail - keep) / each));
}

void DeleteQuietly(FileRecord& f) {
  const bool ok = StoreOK;
  const uint16_t err = StoreError;
  f.Close();
  f.Delete();
  StoreOK = ok;
  StoreError = err;
}

void CloseQuietly(FileRecord& f) {
  const bool ok = StoreOK;
  const uint16_t err = StoreError;
  f.Close();
  StoreOK = ok;
  StoreError = err;
}

bool CreateDataFile(FileRecord& f, uint32_t record_length, int key_count, bool marked) {
  if (!f.Create()) return false;
  if (!f.ZeroFill(0, record_length)) return false;
  DataState d;
  d.record_length = record_length;
  uint8_t bytes[kDataHeaderSize];
  EncodeDataHeader(d, key_count, marked, bytes);
  if (!f.WriteAt(0, bytes, kDataHeaderSize)) return false;
  return f.Close();
}

bool CreateIndexFile(FileRecord& f, int key_count, const KeyDescriptions& keys) {
  uint32_t row = 0;
  for (int k = 1; k <= key_count; ++k) {
    const int len = keys.Length(k);
    if (len < 1 || len > kMaxKeyLength) return Fail(kErrBadKeyLength);
    row += PageSizeFor(len);
  }
  if (!f.Create()) return false;
  if (!f.ZeroFill(0, row)) return false;
  uint32_t offset = 0;
  for (int k = 1; k <= key_count; ++k) {
    KeyHeader h;
    h.page_size = PageSizeFor(keys.Length(k));
    h.equal = keys.EqualAllowed(k);
    uint8_t bytes[kKeyHeaderSize];
    EncodeKeyHeader(h, bytes);
    if (!f.WriteAt(offset, bytes, kKeyHeaderSize)) return false;
    offset += h.page_size;
  }
  return f.Close();
}

// A missing data file beside a save file may be a rebuild in progress, which
// holds the save file's exclusive lock until the new data file is complete:
// waits for that lock to go. Reports nothing: the caller opens again.
void WaitForRebuild(const std::string& save_path) {
  FileRecord save;
  save.Prepare(save_path);
  if (!save.Exists() || !save.Open(OpenMode::ReadOnly)) return;
  save.Lock(false, State().lock_wait_ms);
  save.Close();
}

// Opens the data file and takes its lock. A rebuild may rename the file
// while we wait; the lock must then be taken again on the file now named.
// OUT: lock_refused when another process kept its lock past the wait.
bool OpenLockedData(TableBlock& t, bool read_only, const std::string& save_path,
                    bool& lock_refused) {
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

void Unlist(TableBlock* t) {
  auto& open = State().open;
  open.erase(std::remove(open.begin(), open.end(), t), open.end());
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

StoreStatus OpenTable(TableHandle& handle, std::string_view name, bool use_journal,
                      bool read_only, bool accept_marked) {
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

namespace {

// Writes back an unjournaled table's pages and headers.
bool WriteBack(TableBlock& t) {
  if (t.read_only || t.journal) return true;
  return WriteDirty(t) && WriteDataHeader(t);
}

bool CloseFiles(TableBlock& t) {
  bool ok = true;
  Cache().ReleaseTable(&t);
  if (!t.journal_file.Close()) ok = false;
  if (!t.index_file.Close()) ok = false;
  if (!t.data_file.Close()) ok = false;
  return ok;
}

}  // namespace
}  // namespace store

using namespace store;

namespace {
bool g_exit_step_queued = false;  // StoreExit waits in the exit chain
}  // namespace

void StoreInstall() {
  InstallCriticalHandler();
  if (!State().started) {
    State().open.clear();
    ResetStatus();
  }
  if (!g_exit_step_queued) {
    g_exit_step_queued = true;
    AddExitStep([] {
      g_exit_step_queued = false;
      StoreExit();
    });
  }
}

void StoreExit() {
  if (State().started) {
    StoreCloseAll();
    State().started = false;
    Cache().Clear();
  }
  RemoveCriticalHandler();
}

StoreStatus StartStore(uint32_t reserve) {
  ResetStatus();
  if (State().started) {
    Fail(kErrAlreadyStarted);
    return Result();
  }
  StoreInstall();
  State().open.clear();
  const int n = BufferBudget(reserve);
  if (n < kPlannerBuffers || !Cache().Allocate(n)) {
    Cache().Clear();
    Fail(kErrNoBuffers);
    return Result();
  }
  State().started = true;
  return Result();
}

StoreStatus StopStore() {
  ResetStatus();
  if (!ValidateStarted()) return Result();
  if (!StoreCloseAll().ok()) return Result();
  State().started = false;
  Cache().Clear();
  return Result();
}

int StoreBufferCount() { return State().started ? Cache().size() : 0; }

void StoreSetLockWait(int wait_ms) { State().lock_wait_ms = std::max(wait_ms, 0); }

namespace store {

StoreStatus CreateTable(std::string_view name, uint32_t record_length, int key_count,
                        const KeyDescriptions& keys, bool marked, int lock_wait_ms) {
  ResetStatus();
  if (!ValidateStarted()) return Result();
  if (record_length < kMinRecordLength) return (Fail(kErrRecordTooShort), Result());
  if (key_count < 0 || key_count > kMaxKeys) return (Fail(kErrTooManyKeys), Result());
  const NameParts parts = SplitTableName(name);
  FileRecord data, index, journal;
  data.Prepare(FileNameFor(parts.data, kExtData));
  index.Prepare(FileNameFor(parts.index, kExtIndex));
  journal.Prepare(FileNameFor(parts.data, kExtJournal));
  // Never delete a table another process has open: its lock must be ours
  // first (held until the old files are gone).
  FileRecord old_data;
  old_data.Prepare(data.path());
  if (old_data.Exists() && old_data.Open(OpenMode::ReadOnly) &&
      !old_data.Lock(true, lock_wait_ms)) {
    CloseQuietly(old_data);
    return Result();
  }
  index.Delete();
  journal.Delete();
  data.Delete();
  old_data.Close();
  ResetStatus();
  if (!CreateDataFile(data, record_length, key_count, marked)) {
    DeleteQuietly(data);
    return Result();
  }
  if (key_count > 0 && !CreateIndexFile(index, key_count, keys)) {
    DeleteQuietly(index);
    DeleteQuietly(data);
  }
  return Result();
}

}  // namespace store

StoreStatus StoreCreateTable(std::string_view name, uint32_t record_length, int key_count,
                             const KeyDescriptions& keys) {
  // No wait: a table someone holds open now was not there when the caller
  // decided to create it (or is in use), and must not be replaced.
  return CreateTable(name, record_length, key_count, keys, false, 0);
}

StoreStatus StoreOpenTable(TableHandle& handle, std::string_view name, bool use_journal) {
  return OpenTable(handle, name, use_journal, false, false);
}

StoreStatus StoreOpenTableReadOnly(TableHandle& handle, std::string_view name) {
  return OpenTable(handle, name, false, true, false);
}

StoreStatus StoreCloseTable(TableHandle& handle) {
  ResetStatus();
  if (!ValidateHandle(handle)) return Result();
  TableBlock* t = handle;
  if (!WriteBack(*t)) return Result();
  const bool closed = CloseFiles(*t);
  Unlist(t);
  t->magic = 0;
  delete t;
  handle = nullptr;
  ResetStatus();
  if (!closed) Fail(kErrCloseFailed);
  return Result();
}

namespace store {

void CloseWithoutWriteBack(TableHandle& handle) {
  if (handle == nullptr) return;
  CloseFiles(*handle);
  Unlist(handle);
  handle->magic = 0;
  delete handle;
  handle = nullptr;
}

}  // namespace store

StoreStatus StoreCloseAll() {
  ResetStatus();
  if (!ValidateStarted()) return Result();
  uint16_t first = 0;
  const std::vector<TableBlock*> tables = State().open;
  for (TableBlock* t : tables) {
    TableHandle h = t;
    if (!StoreCloseTable(h).ok() && first == 0) first = StoreError;
    if (h != nullptr) {
      // Could not write back: release it all the same so that no table stays open.
      CloseFiles(*t);
      Unlist(t);
      t->magic = 0;
      delete t;
    }
  }
  ResetStatus();
  if (first != 0) Fail(first);
  return Result();
}

StoreStatus StoreFlushTable(TableHandle handle) {
  ResetStatus();
  if (!ValidateHandle(handle)) return Result();
  TableBlock& t = *handle;
  if (!t.modified || t.journal || t.read_only) return Result();
  if (!WriteDirty(t) || !WriteDataHeader(t) || !t.data_file.Commit()) return Result();
  if (t.key_count > 0 && !t.index_file.Commit()) return Result();
  t.modified = false;
  return Result();
}

bool StoreIsOpen(TableHandle handle) {
  const auto& open = State().open;
  return handle != nullptr && std::find(open.begin(), open.end(), handle) != open.end() &&
         handle->magic == kTableMagic;
}

StoreStatus StoreClaimTable(TableHandle handle) {
  ResetStatus();
  ValidateHandle(handle);
  return Result();
}

StoreStatus StoreReleaseTable(TableHandle handle) {
  ResetStatus();
  ValidateHandle(handle);
  return Result();
}

uint32_t StoreRecordLength(TableHandle handle) {
  ResetStatus();
  return ValidateHandle(handle) ? handle->data.record_length : 0;
}

int StoreKeyCount(TableHandle handle) {
  ResetStatus();
  return ValidateHandle(handle) ? handle->key_count : 0;
}

}  // namespace calvora
