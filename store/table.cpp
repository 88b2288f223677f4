// Tables: creating, closing, flushing, and what the store says of an open
// table.
#include <algorithm>
#include <string>
#include <vector>

#include "store/open_tables.h"
#include "store/page_cache.h"
#include "store/pager.h"
#include "store/store.h"
#include "store/store_status.h"
#include "store/table_files.h"
#include "store/table_names.h"

namespace calvora {
namespace store {

void DeleteQuietly(TableFile& f) {
  StatusKeeper keep;
  f.Close();
  f.Delete();
}

void CloseQuietly(TableFile& f) {
  StatusKeeper keep;
  f.Close();
}

void Unlist(TableBlock* t) {
  auto& open = State().open;
  open.erase(std::remove(open.begin(), open.end(), t), open.end());
}

// Tries all three files even if one fails to close. Nothing is written back here, so changes worth
// keeping must be written before the call.
bool CloseFiles(TableBlock& t) {
  bool ok = true;
  Cache().ReleaseTable(&t);
  if (!t.journal_file.Close()) ok = false;
  if (!t.index_file.Close()) ok = false;
  if (!t.data_file.Close()) ok = false;
  return ok;
}

namespace {

// Slot 0 in one write, so that the file has its header as soon as it has
// any bytes.
bool CreateDataFile(TableFile& f, uint32_t record_length, int key_count, bool marked) {
  if (!f.Create()) return false;
  DataState d;
  d.record_length = record_length;
  std::vector<uint8_t> slot(record_length, 0);
  EncodeDataHeader(d, key_count, marked, slot.data());
  if (!f.WriteAt(0, slot.data(), record_length)) return false;
  return f.Close();
}

bool CreateIndexFile(TableFile& f, int key_count, const KeyDescriptions& keys) {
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

// Writes back an unjournaled table's pages and headers.
bool WriteBack(TableBlock& t) {
  if (t.read_only || t.journal) return true;
  return WriteDirty(t) && WriteDataHeader(t);
}

}  // namespace
}  // namespace store

using namespace store;

namespace store {

StoreStatus CreateTable(std::string_view name, uint32_t record_length, int key_count,
                        const KeyDescriptions& keys, bool marked, int lock_wait_ms) {
  ResetStatus();
  if (!ValidateStarted()) return Result();
  if (record_length < kMinRecordLength) return (Fail(kErrRecordTooShort), Result());
  if (key_count < 0 || key_count > kMaxKeys) return (Fail(kErrTooManyKeys), Result());
  const NameParts parts = SplitTableName(name);
  TableFile data, index, journal;
  data.Prepare(FileNameFor(parts.data, kExtData));
  index.Prepare(FileNameFor(parts.index, kExtIndex));
  journal.Prepare(FileNameFor(parts.data, kExtJournal));
  // Never delete a table another process has open: its lock must be ours
  // first (held until the old files are gone).
  TableFile old_data;
  old_data.Prepare(data.path());
  if (old_data.Exists() && old_data.Open(OpenMode::ReadOnly) && !old_data.Lock(true, lock_wait_ms)) {
    CloseQuietly(old_data);
    return Result();
  }
  index.Delete();
  journal.Delete();
  data.Delete();
  old_data.Close();
  ResetStatus();
  // The index first: a program that finds the data file (another one
  // opening the new table at once) finds its index there already.
  if (key_count > 0 && !CreateIndexFile(index, key_count, keys)) {
    DeleteQuietly(index);
    return Result();
  }
  if (!CreateDataFile(data, record_length, key_count, marked)) {
    DeleteQuietly(data);
    DeleteQuietly(index);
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

StoreStatus StoreCloseTable(TableHandle& handle) {
  ResetStatus();
  if (!ValidateHandle(handle)) return Result();
  TableBlock* t = handle;
  // On failure the table stays open and the handle valid, so the caller can try again. Past this
  // point the block is freed even if a file fails to close.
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
  // A copy, because StoreCloseTable erases each closed table from the open list.
  const std::vector<TableBlock*> tables = State().open;
  for (TableBlock* t : tables) {
    TableHandle h = t;
    if (!StoreCloseTable(h).ok() && first == 0) first = StoreError;
    // The handle is still set after a failed write-back, whereas a failed file close has already
    // freed the block and nulled it, so nothing is freed twice.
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
  if (!WriteDirty(t)) return Result();
  if (t.key_count > 0 && !t.index_file.Commit()) return Result();
  if (!WriteDataHeader(t) || !t.data_file.Commit()) return Result();
  t.modified = false;
  return Result();
}

StoreStatus StoreAbandonTable(TableHandle& handle) {
  ResetStatus();
  if (!ValidateHandle(handle)) return Result();
  CloseWithoutWriteBack(handle);
  return Result();
}

// Leaves the status pair alone, unlike ValidateHandle, so it can be asked without losing an
// earlier error.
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

// Zero is also the count of a table without keys, so StoreOK tells that case from a bad handle.
int StoreKeyCount(TableHandle handle) {
  ResetStatus();
  return ValidateHandle(handle) ? handle->key_count : 0;
}

}  // namespace calvora
