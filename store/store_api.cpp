// Record and key operations: validation, the journal frame of each change,
// and the status pair.
#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "store/btree.h"
#include "store/journal.h"
#include "store/open_tables.h"
#include "store/pager.h"
#include "store/store.h"
#include "store/store_status.h"

namespace calvora {

using namespace store;

namespace {

// Public operations clear the status pair, validate their arguments, run their steps and leave
// with the status. Record inserts, frees and key changes share one bracket: MarkModified,
// BeginChange, the steps, then EndChange, which gets the outcome and the code to report for an
// undone change. With a journal, the steps commit it before they write the record, link or dirty
// pages, so the order of the calls matters. Overwriting a record and appending a batch work
// outside that bracket. Lookups, seeks and cursor steps share Search and Step and change no
// entries.
bool CheckBuffer(const TableBlock& t, size_t size) {
  return size >= t.data.record_length ? true : Fail(kErrBufferTooSmall);
}

// The product is formed in 64 bits because it can pass the 32-bit file range: slot 5,000,000 of
// length 1,000 starts at 5,000,000,000. Callers test the range before they narrow it.
uint64_t SlotPos(const TableBlock& t, uint32_t no) { return uint64_t{no} * t.data.record_length; }

// The end of the slot must fit too, not just its start. With length 40 the last slot that passes
// is 107,374,181, which ends at 4,294,967,280.
bool SlotFits(const TableBlock& t, uint32_t no) {
  return SlotPos(t, no) + t.data.record_length <= UINT32_MAX ? true : Fail(kErrWriteIncomplete);
}

// The record of an insertion goes to its slot; a failure gives back the slot.
bool WriteNewRecord(TableBlock& t, uint32_t no, std::span<const uint8_t> record, int32_t old_first) {
  if (SlotFits(t, no) &&
      t.data_file.WriteAt(static_cast<uint32_t>(SlotPos(t, no)), record.data(), t.data.record_length)) {
    return true;
  }
  if (t.data.last_reused) {
    // Without the journal nothing undoes the slot on disk: a write that got
    // past the link would leave a torn record in use there for a rebuild to
    // find. Its link goes back (a write over bytes the file has).
    if (!t.journal) {
      // Kept because the link write below may fail in turn and replace the code of the failure
      // that matters.
      const uint16_t failure = StoreError;
      uint8_t link[kLinkSize];
      // first_free still holds the successor of the taken slot here, so this must come before
      // first_free is restored. With a chain 7, 4 the insertion took 7 and left 4: the 4 goes back
      // into slot 7, then 7 becomes the head again.
      put_i32le(link, t.data.first_free);
      t.data_file.WriteAt(static_cast<uint32_t>(SlotPos(t, no)), link, kLinkSize);
      Fail(failure);
    }
    t.data.first_free = old_first;
    t.data.free_count += 1;
  } else {
    t.data.slots -= 1;
  }
  return false;
}

bool InsertRecordSteps(TableBlock& t, uint32_t& no, std::span<const uint8_t> record) {
  if (!MarkModified(t)) return false;
  BeginChange(t, 0);
  // Read before TakeSlot moves the head; WriteNewRecord needs the old value to put a reused slot
  // back.
  const int32_t old_first = t.data.first_free;
  if (!TakeSlot(t, no)) return false;
  if (!t.data.last_reused) t.change.inserted_record = no;
  if (t.journal) {
    // After a reuse, first_free is the link the taken slot held. The record will overwrite it, so
    // the journal gets it first; an appended slot held no link.
    const int32_t relink = t.data.last_reused ? t.data.first_free : kNoRelink;
    if (!JournalHeader(t, relink) || !CommitJournal(t)) return false;
  }
  if (!WriteNewRecord(t, no, record, old_first)) return false;
  // The header follows the record, and one commit forces both. Without a journal the new counts
  // stay in memory until a flush or close writes them.
  if (t.journal) return WriteDataHeader(t) && t.data_file.Commit();
  return true;
}

// Stops at the first failed step and leaves the undoing to EndChange in the caller. With a
// journal, the journal must be committed before FreeSlot touches the slot, and the header comes
// last.
bool FreeRecordSteps(TableBlock& t, uint32_t no) {
  if (!MarkModified(t)) return false;
  BeginChange(t, 0);
  t.change.freed_record = no;
  if (t.journal && (!JournalHeader(t, kNoRelink) || !CommitJournal(t))) return false;
  if (!FreeSlot(t, no)) return false;
  if (t.journal) return WriteDataHeader(t) && t.data_file.Commit();
  return true;
}

// Completes a key change under the journal: forces the journal, writes the
// pages and headers, forces the index.
bool FinishKeyChange(TableBlock& t) {
  if (!t.journal) return true;
  // The chain stops at the first failure, so no page is written here unless the journal commit
  // succeeded.
  return JournalHeader(t, kNoRelink) && CommitJournal(t) && WriteDirty(t) && t.index_file.Commit();
}

bool PrepareKeyChange(TableHandle h, int key) {
  // ValidateKey comes first: it proves the handle that ValidateWritable dereferences, and the
  // range of the index used below.
  if (!ValidateKey(h, key) || !ValidateWritable(h)) return false;
  if (!MarkModified(*h) || !WriteWantedMark(*h)) return false;
  BeginChange(*h, key);
  // The change may move entries between pages, so the remembered position can't be relied on, even
  // if the entry later proves a duplicate or missing.
  h->keys[static_cast<size_t>(key)].cursor_valid = false;
  return true;
}

void ReturnEntry(const Item& it, uint32_t& record_number, std::string& text) {
  record_number = it.record;
  text.assign(reinterpret_cast<const char*>(it.text), it.len);  // keeps the caller's capacity
}

}  // namespace

StoreStatus StoreInsertRecord(TableHandle handle, uint32_t& record_number, std::span<const uint8_t> record) {
  ResetStatus();
  if (!ValidateHandle(handle) || !ValidateWritable(handle) || !CheckBuffer(*handle, record.size())) {
    return Result();
  }
  uint32_t no = 0;
  const bool ok = InsertRecordSteps(*handle, no, record);
  // The caller's number is set only once the change has ended well; after a failure it keeps its
  // old value.
  if (EndChange(*handle, ok, kErrInsertRecordUndone)) record_number = no;
  return Result();
}

// Fills free slots one at a time, then appends the rest in a single write. Without a journal, five
// records and two free slots mean two single insertions and one write of three. A journaled table
// takes the single path for all of them. On failure, done says how many leading records are stored
// and numbered.
StoreStatus StoreInsertRecords(TableHandle handle, std::span<const uint8_t> records, std::span<uint32_t> numbers,
                               size_t& done) {
  done = 0;
  ResetStatus();
  if (!ValidateHandle(handle) || !ValidateWritable(handle)) return Result();
  TableBlock& t = *handle;
  const uint32_t length = t.data.record_length;
  // The batch must match exactly, unlike a single record, whose buffer may be longer than the
  // record.
  if (records.size() != uint64_t{numbers.size()} * length) return (Fail(kErrBufferTooSmall), Result());
  while (done < numbers.size() && (t.journal || t.data.first_free != -1)) {
    if (!StoreInsertRecord(handle, numbers[done], records.subspan(done * length, length)).ok()) return Result();
    ++done;
  }
  if (done == numbers.size()) return Result();
  // Slot 0 holds the header, so records count from 1: with 10 slots in use the batch starts at 11.
  const uint32_t first = t.data.slots + 1;
  const uint64_t count = numbers.size() - done;
  // Three records from slot 11 end at 14 lengths, and the test asks for 15, one slot to spare. The
  // 64-bit count keeps the sum from wrapping.
  if ((first + count + 1) * length > UINT32_MAX) return (Fail(kErrWriteIncomplete), Result());
  uint32_t size = 0;
  if (!MarkModified(t) || !t.data_file.Size(size)) return Result();
  t.data.header_changed = true;
  t.data.last_reused = false;
  if (!t.data_file.WriteAt(first * length, records.data() + done * length, static_cast<uint32_t>(count * length))) {
    // Part of it may be there: whole records of it would come back in a
    // rebuild although they were never reported stored.
    const uint16_t failure = StoreError;
    // Cuts at the start of the batch, but never lengthens a file that was shorter before the
    // write.
    t.data_file.Truncate(std::min(size, first * length));
    Fail(failure);
    return Result();
  }
  // Raised only after the write succeeded, so a failed batch leaves the slot count as it was.
  t.data.slots += static_cast<uint32_t>(count);
  for (uint32_t i = 0; done < numbers.size(); ++i) numbers[done++] = first + i;
  return Result();
}

// Record 0 is allowed and yields the header slot. The number isn't compared with the slot count;
// only the 32-bit range is tested before the read.
StoreStatus StoreReadRecord(TableHandle handle, uint32_t record_number, std::span<uint8_t> record) {
  ResetStatus();
  if (!ValidateHandle(handle) || !CheckBuffer(*handle, record.size())) return Result();
  TableBlock& t = *handle;
  if (SlotPos(t, record_number) + t.data.record_length > UINT32_MAX) {
    Fail(kErrReadPastEnd);
    return Result();
  }
  t.data_file.ReadAt(static_cast<uint32_t>(SlotPos(t, record_number)), record.data(), t.data.record_length);
  return Result();
}

StoreStatus StoreWriteRecord(TableHandle handle, uint32_t record_number, std::span<const uint8_t> record) {
  ResetStatus();
  if (!ValidateHandle(handle) || !ValidateWritable(handle)) return Result();
  if (record_number == 0) return (Fail(kErrWriteRecordZero), Result());
  TableBlock& t = *handle;
  if (!CheckBuffer(t, record.size()) || !SlotFits(t, record_number)) return Result();
  // The wanted mark goes out before the record, so that the table is marked before its contents
  // change.
  if (!WriteWantedMark(t)) return Result();
  if (!t.data_file.WriteAt(static_cast<uint32_t>(SlotPos(t, record_number)), record.data(),
                           t.data.record_length)) {
    return Result();
  }
  if (t.journal) t.data_file.Commit();
  return Result();
}

StoreStatus StoreFreeRecord(TableHandle handle, uint32_t record_number) {
  ResetStatus();
  if (!ValidateHandle(handle) || !ValidateWritable(handle)) return Result();
  if (record_number == 0) return (Fail(kErrFreeRecordZero), Result());
  // A link beyond the slot count would head a chain that taking a slot
  // rejects as damage: refused as a read of that slot would be.
  if (record_number > handle->data.slots) return (Fail(kErrReadPastEnd), Result());
  const bool ok = FreeRecordSteps(*handle, record_number);
  EndChange(*handle, ok, kErrFreeRecordUndone);
  return Result();
}

StoreStatus StoreSetModifiedMark(TableHandle handle) {
  ResetStatus();
  if (!ValidateHandle(handle)) return Result();
  // Without the journal the first change marks the table already; a
  // read-only table has no changes to bracket.
  if (!handle->journal) return Result();
  // Calls nest by count. Nothing is written here: the next change puts the mark on disk through
  // WriteWantedMark.
  handle->mark_depth += 1;
  handle->mark_wanted = true;
  return Result();
}

StoreStatus StoreClearModifiedMark(TableHandle handle) {
  ResetStatus();
  if (!ValidateHandle(handle)) return Result();
  TableBlock& t = *handle;
  if (!t.journal || t.mark_depth == 0) return Result();
  // Only the outermost call goes on: after two sets, the first clear takes the depth from 2 to 1
  // and the mark stays wanted. A clear without a set has returned above.
  if (--t.mark_depth > 0) return Result();
  t.mark_wanted = false;
  // No change came within the bracket, so there is no mark to take off the disk.
  if (!t.mark_on_disk) return Result();
  if (!WriteDataHeader(t) || !t.data_file.Commit()) {
    t.mark_on_disk = true;  // whatever reached the disk, assume the worst
    t.mark_wanted = true;
    // The bracket counts as open again, so the caller can repeat the clear to retry.
    t.mark_depth = 1;
  }
  return Result();
}

uint32_t StoreLiveCount(TableHandle handle) {
  ResetStatus();
  if (!ValidateHandle(handle)) return 0;
  // Slots counts used and free ones alike: 10 slots with 3 free give 7. A bad handle also gives 0,
  // and only the status pair tells the two apart.
  return handle->data.slots - handle->data.free_count;
}

StoreStatus StoreInsertKey(TableHandle handle, int key, uint32_t record_number, std::string_view text) {
  ResetStatus();
  if (!ValidateKey(handle, key) || !ValidateWritable(handle)) return Result();
  TableBlock& t = *handle;
  const Item entry = MakeEntry(text, record_number);
  // Tested before PrepareKeyChange, so a text that is too long neither marks the table nor drops
  // the cursor.
  if (entry.len > t.keys[static_cast<size_t>(key)].length) return (Fail(kErrKeyTooLong), Result());
  if (!PrepareKeyChange(handle, key)) return Result();
  bool inserted = false;
  bool ok = InsertEntry(t, key, entry, inserted);
  if (ok && inserted) {
    KeyState& ks = t.keys[static_cast<size_t>(key)];
    ks.h.entries += 1;
    ks.header_changed = true;
    ok = FinishKeyChange(t);
  }
  // A duplicate is no failed step: ok stays true and the change ends normally. Its code is set
  // after EndChange, and only if that succeeded, so it can't hide a real failure.
  if (EndChange(t, ok, kErrInsertKeyUndone) && !inserted) Fail(kErrDuplicateKey);
  return Result();
}

StoreStatus StoreRemoveKey(TableHandle handle, int key, uint32_t record_number, std::string_view text) {
  ResetStatus();
  if (!PrepareKeyChange(handle, key)) return Result();
  TableBlock& t = *handle;
  const Item entry = MakeEntry(text, record_number);
  bool removed = false;
  bool ok = JournalHeader(t, kNoRelink) && RemoveEntry(t, key, entry, removed);
  if (ok && removed) {
    KeyState& ks = t.keys[static_cast<size_t>(key)];
    ks.h.entries -= 1;
    ks.header_changed = true;
    ok = FinishKeyChange(t);
  }
  // As with a duplicate insertion, a missing entry is reported only after the change has ended
  // well.
  if (EndChange(t, ok, kErrRemoveKeyUndone) && !removed) Fail(kErrRemoveNotFound);
  return Result();
}

StoreStatus StoreLookupKey(TableHandle handle, int key, uint32_t& record_number, std::string_view text) {
  ResetStatus();
  if (!ValidateKey(handle, key)) return Result();
  TableBlock& t = *handle;
  // Record 0 is no valid record, so where equal texts are allowed this probe stands before the
  // first of them. With "b" under records 4 and 9, the search for "b", 0 finds nothing and the
  // step after it reaches record 4.
  Item entry = MakeEntry(text, 0);
  bool found = false;
  if (!Search(t, key, entry, found)) return Result();
  if (found) {
    record_number = entry.record;
    return Result();
  }
  const bool equal = t.keys[static_cast<size_t>(key)].h.equal;
  Item next = entry;
  if (equal && Step(t, key, next) && next.len == entry.len &&
      std::memcmp(next.text, entry.text, entry.len) == 0) {
    record_number = next.record;
    return Result();
  }
  // Reaching a different text or the end both mean not found; any other code, such as a failed
  // read, is kept for the caller.
  if (StoreOK || StoreError == kErrStepEnd) {
    ResetStatus();
    Fail(kErrLookupNotFound);
  }
  return Result();
}

// Returns the entry with this text or, failing that, the next one in key order. Text is input and
// output, and both outputs stay unchanged when nothing is found.
StoreStatus StoreSeekKey(TableHandle handle, int key, uint32_t& record_number, std::string& text) {
  ResetStatus();
  if (!ValidateKey(handle, key)) return Result();
  TableBlock& t = *handle;
  Item entry = MakeEntry(text, 0);
  bool found = false;
  if (!Search(t, key, entry, found)) return Result();
  if (found) {
    ReturnEntry(entry, record_number, text);
    return Result();
  }
  if (Step(t, key, entry)) {
    ReturnEntry(entry, record_number, text);
  } else if (StoreError == kErrStepEnd) {
    Fail(kErrSeekNotFound);
  }
  return Result();
}

StoreStatus StoreResetCursor(TableHandle handle, int key) {
  ResetStatus();
  if (!ValidateKey(handle, key)) return Result();
  KeyState& ks = handle->keys[static_cast<size_t>(key)];
  // Depth 0 in a valid cursor stands before the first entry, so the next step returns that entry.
  ks.depth = 0;
  ks.cursor_valid = true;
  return Result();
}

StoreStatus StoreStepCursor(TableHandle handle, int key, uint32_t& record_number, std::string& text) {
  ResetStatus();
  if (!ValidateKey(handle, key)) return Result();
  // The caller's pair is input as well: it goes into Step, so a loop should hand back the last
  // result unchanged.
  Item entry = MakeEntry(text, record_number);
  if (Step(*handle, key, entry)) ReturnEntry(entry, record_number, text);
  return Result();
}

StoreStatus StoreKeyInfo(TableHandle handle, int key, KeyStats& out) {
  ResetStatus();
  if (!ValidateKey(handle, key)) return Result();
  TableBlock& t = *handle;
  const KeyState& ks = t.keys[static_cast<size_t>(key)];
  out = KeyStats{};
  out.length = ks.length;
  out.equal_allowed = ks.h.equal;
  out.page_size = ks.h.page_size;
  out.entries = ks.h.entries;
  out.pages_taken = ks.h.pages_taken;
  out.free_pages = ks.h.free_count;
  out.root = ks.h.root;
  uint32_t page = ks.h.root;
  // The depth comes from following first children down to page 0: root 3 with first child 5, a
  // leaf, gives 2, and an empty index gives 0. The bound ends the walk if damaged links form a
  // loop, which then shows as a page left over.
  while (page != 0 && out.depth < kMaxDepth) {
    Page pg;
    if (!CopyPage(t, key, page, pg)) return Result();
    out.depth += 1;
    page = pg.first_child;
  }
  if (page != 0) Fail(kErrCorrupt);
  return Result();
}

}  // namespace calvora
