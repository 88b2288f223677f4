// The record store: tables of fixed-length records in a data file, with one
// B-tree per key in an index file, a shared page cache and a before-image
// journal. This is the whole public interface.
//
// Status convention: every operation first sets StoreOK = true and
// StoreError = 0, then at the first failure StoreOK = false and StoreError to
// one of the codes below. Each operation also returns the same pair as a
// StoreStatus for callers that prefer a value. Nothing is ever thrown.
//
// Tables are opened for one user action and closed again; with the journal
// on, every change is complete on disk when its operation returns. An open
// table holds an advisory lock on its data file (exclusive when opened for
// changes, shared when opened read-only); a second opener waits up to the lock
// wait and then fails with kErrOtherDos (sharing violation).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace calvora {

// ---- Status -----------------------------------------------------------------

extern bool StoreOK;
extern uint16_t StoreError;

// The status pair as a value. ok() is true exactly when code() is 0.
class StoreStatus {
 public:
  constexpr StoreStatus() = default;
  constexpr explicit StoreStatus(uint16_t code) : code_(code) {}
  constexpr bool ok() const { return code_ == 0; }
  constexpr uint16_t code() const { return code_; }
  // The pair as the last operation left it.
  static StoreStatus Current() { return StoreStatus(StoreOK ? 0 : StoreError); }
  friend constexpr bool operator==(StoreStatus, StoreStatus) = default;

 private:
  uint16_t code_ = 0;
};

// Every code the store reports.
inline constexpr uint16_t kErrTextFileBase = 9500;  // + text file error n (message file)
inline constexpr uint16_t kErrPathNotFound = 9900;  // creating; renaming across drives
inline constexpr uint16_t kErrTooManyFiles = 9901;
inline constexpr uint16_t kErrFileNotFound = 9903;
inline constexpr uint16_t kErrInvalidHandle = 9904;  // DOS handle
inline constexpr uint16_t kErrInvalidAccess = 9908;
inline constexpr uint16_t kErrNoBuffers = 10000;  // fewer than 8 page buffers
inline constexpr uint16_t kErrInsertRecordUndone = 10001;
inline constexpr uint16_t kErrFreeRecordUndone = 10002;
inline constexpr uint16_t kErrInsertKeyUndone = 10003;
inline constexpr uint16_t kErrRemoveKeyUndone = 10004;
inline constexpr uint16_t kErrNeedsRebuild = 10010;    // index missing or data file marked
inline constexpr uint16_t kErrRecordTooShort = 10020;  // RecordLength below 21
inline constexpr uint16_t kErrNoKeyStateMemory = 10030;
inline constexpr uint16_t kErrTooManyKeys = 10050;
inline constexpr uint16_t kErrBadKeyLength = 10055;    // at creation
inline constexpr uint16_t kErrHeaderKeyCount = 10060;  // > 100 keys in a data file header
inline constexpr uint16_t kErrReadPastEnd = 10070;
inline constexpr uint16_t kErrWriteIncomplete = 10075;  // disk full
inline constexpr uint16_t kErrNotOpen = 10080;
inline constexpr uint16_t kErrNoTableMemory = 10090;
inline constexpr uint16_t kErrNoOpenMemory = 10100;
inline constexpr uint16_t kErrDriveNotReady = 10110;
inline constexpr uint16_t kErrStoredKeyLength = 10120;
inline constexpr uint16_t kErrStoredPageSize = 10121;
inline constexpr uint16_t kErrKeyTooLong = 10125;
inline constexpr uint16_t kErrWriteRecordZero = 10130;
inline constexpr uint16_t kErrBufferTooSmall = 10132;  // record buffer below RecordLength
inline constexpr uint16_t kErrFreeRecordZero = 10135;
inline constexpr uint16_t kErrOtherDos = 10140;
inline constexpr uint16_t kErrCloseFailed = 10160;
inline constexpr uint16_t kErrBadKeyNumber = 10164;
inline constexpr uint16_t kErrUndoFailed = 10180;
inline constexpr uint16_t kErrJournalPending = 10185;  // read-only open: interrupted change
inline constexpr uint16_t kErrReadOnly = 10190;        // change refused on a read-only table
inline constexpr uint16_t kErrLookupNotFound = 10200;
inline constexpr uint16_t kErrSeekNotFound = 10210;
inline constexpr uint16_t kErrRemoveNotFound = 10220;
inline constexpr uint16_t kErrDuplicateKey = 10230;
inline constexpr uint16_t kErrCorrupt = 10240;  // a page or chain read from disk is damaged
inline constexpr uint16_t kErrStepEnd = 10250;
inline constexpr uint16_t kErrNoSourceFile = 10410;  // rebuild: no data file, no save file
inline constexpr uint16_t kErrRebuildMemory = 10411;
inline constexpr uint16_t kErrRebuildRecordLength = 10412;
inline constexpr uint16_t kErrRebuildStopped = 10415;  // an exit signal stopped it at a safe point
inline constexpr uint16_t kErrCopyMemory = 10420;
inline constexpr uint16_t kErrBadTableHandle = 10445;
inline constexpr uint16_t kErrAlreadyStarted = 10450;
inline constexpr uint16_t kErrNotStarted = 10455;

// The reserve the planner passes to StartStore: exactly 8 page buffers.
inline constexpr uint32_t kPlannerReserve = 0x40000000u;
inline constexpr int kMaxKeys = 100;
inline constexpr int kMaxKeyLength = 30;
inline constexpr uint32_t kMinRecordLength = 21;

// ---- Types --------------------------------------------------------------------

struct TableBlock;
// The handle of an open table; nullptr when closed. Validated on every call
// without touching freed memory.
using TableHandle = TableBlock*;

// The 200-byte key description block: for key k (1..100) byte 2k-2 is its
// maximum length L (1..30), byte 2k-1 is 1 when equal keys are allowed.
struct KeyDescriptions {
  std::array<uint8_t, 2 * kMaxKeys> bytes{};

  void Set(int key, int length, bool equal_allowed) {
    bytes[2 * key - 2] = static_cast<uint8_t>(length);
    bytes[2 * key - 1] = equal_allowed ? 1 : 0;
  }
  int Length(int key) const { return bytes[2 * key - 2]; }
  bool EqualAllowed(int key) const { return bytes[2 * key - 1] == 1; }
};

// The record unit's routine computing key `key` (1..key count) of a record.
// The store cuts the result to 30 characters.
using KeyBuilder = std::function<std::string(std::span<const uint8_t> record, int key)>;

// Figures of one key, for maintenance tools.
struct KeyStats {
  int length = 0;  // L
  bool equal_allowed = false;
  uint32_t page_size = 0;  // 62 * L + 564
  uint32_t entries = 0;
  uint32_t pages_taken = 0;  // highest page number used
  uint32_t free_pages = 0;
  uint32_t root = 0;
  int depth = 0;  // levels from root to leaf; 0 when empty
};

// ---- Store lifecycle ------------------------------------------------------------

// Program start: installs the drive-not-ready handler, resets the store when
// it is not started and enters StoreExit in the exit chain (once: again only
// after the chain has run it). StartStore calls it; a repeat changes nothing.
void StoreInstall();
// Program end (exit chain): closes every open table if started, stops the
// store and puts the previous critical-error handler back.
void StoreExit();

// Starts the store and allocates the page buffers once. With the reserve at or
// above kPlannerReserve the store takes exactly 8 buffers; below it, as many as
// the available memory beyond the reserve allows (at least 8, capped).
StoreStatus StartStore(uint32_t reserve);
// Closes every open table and frees the page buffers.
StoreStatus StopStore();
// Number of page buffers of the started store (0 when not started).
int StoreBufferCount();

// How long an open waits for another process's lock, in ms (default 10000).
void StoreSetLockWait(int wait_ms);
int StoreLockWait();

// ---- Tables --------------------------------------------------------------------------

// Creates the empty files of a table (deleting any old ones); leaves them closed.
StoreStatus StoreCreateTable(std::string_view name, uint32_t record_length, int key_count,
                             const KeyDescriptions& keys);
// Opens a table. OUT: handle (unchanged on failure). The planner passes
// use_journal = true; the rebuild false.
StoreStatus StoreOpenTable(TableHandle& handle, std::string_view name, bool use_journal);
// Opens a table for reading only: shared lock, creates/writes/deletes no file,
// undoes nothing. Every change on it fails with kErrReadOnly. A journal holding
// an interrupted change fails the open with kErrJournalPending. OUT: handle.
StoreStatus StoreOpenTableReadOnly(TableHandle& handle, std::string_view name);
// Writes back, closes the files and sets handle to nullptr.
StoreStatus StoreCloseTable(TableHandle& handle);
StoreStatus StoreCloseAll();
// Writes back an unjournaled table's changes and forces them: the index
// first, then the data file with its modified mark cleared, so the mark
// leaves the disk only after everything it guards is there.
StoreStatus StoreFlushTable(TableHandle handle);
// Closes a table without writing back what is only in memory (for a batch of
// unjournaled changes that failed part-way): its modified mark stays on disk,
// so the next open rebuilds the index from the records written.
StoreStatus StoreAbandonTable(TableHandle& handle);
bool StoreIsOpen(TableHandle handle);
// A use of a table claims it before its operations (CheckTableOpen) and a
// reader releases it after each record read. In this single-user store they
// only validate the handle; they exist so that every use marks where it
// begins and where a shared store would let others in, and callers keep
// making both calls.
StoreStatus StoreClaimTable(TableHandle handle);
StoreStatus StoreReleaseTable(TableHandle handle);
// Shape of an open table (0 on an invalid handle, with the status set).
uint32_t StoreRecordLength(TableHandle handle);
int StoreKeyCount(TableHandle handle);
StoreStatus StoreKeyInfo(TableHandle handle, int key, KeyStats& out);  // OUT: out

// ---- Records ---------------------------------------------------------------------------
// Record buffers must hold at least RecordLength bytes (else kErrBufferTooSmall);
// a stored record carries zero in its first 4 bytes.

// Takes a slot (the last freed first) and writes the record. OUT: record_number.
StoreStatus StoreInsertRecord(TableHandle handle, uint32_t& record_number, std::span<const uint8_t> record);
// Stores the records of `records` (numbers.size() of them, RecordLength
// bytes each, one after the other) as StoreInsertRecord would, one by one:
// under the journal each is its own change, and freed slots are taken again
// first. Without the journal (a batch) the records that go to new slots at
// the end of the file are written there in one write; when it fails none of
// them stays in the file (it is cut back to its length before). OUT:
// numbers (each record's number), done (how many of the first records are
// in their slots; on success all).
StoreStatus StoreInsertRecords(TableHandle handle, std::span<const uint8_t> records, std::span<uint32_t> numbers,
                               size_t& done);
// Reads RecordLength bytes of a slot (slot 0 is the header). OUT: record.
StoreStatus StoreReadRecord(TableHandle handle, uint32_t record_number, std::span<uint8_t> record);
StoreStatus StoreWriteRecord(TableHandle handle, uint32_t record_number, std::span<const uint8_t> record);
StoreStatus StoreFreeRecord(TableHandle handle, uint32_t record_number);
// Record slots minus freed slots.
uint32_t StoreLiveCount(TableHandle handle);

// A user action is several changes (a record and each of its keys); each is
// undone alone by the journal, so an action cut between two of them would
// leave a record without some keys, or keys of a freed or changed record.
// The data file's modified mark brackets the whole action instead:
// StoreSetModifiedMark before the first change makes that change put the
// mark on disk (in its own header write when it has one, else as a forced
// write of its own first); StoreClearModifiedMark after the last change has
// succeeded writes the header with 0 and forces it. An action cut in
// between leaves the mark, so the next open reports kErrNeedsRebuild and the
// index is rebuilt from the records. The brackets nest (a table frame around
// a writer's action): only the outermost clear writes. A failed clear keeps
// the mark (and reports the error). Both do nothing on a table without the
// journal (whose first change marks it already) or opened read-only.
StoreStatus StoreSetModifiedMark(TableHandle handle);
StoreStatus StoreClearModifiedMark(TableHandle handle);

// ---- Keys ------------------------------------------------------------------------------
// Key numbers run from 1 to the key count. Texts are bytes (CP437), cut to 30.

StoreStatus StoreInsertKey(TableHandle handle, int key, uint32_t record_number, std::string_view text);
StoreStatus StoreRemoveKey(TableHandle handle, int key, uint32_t record_number, std::string_view text);
// First entry whose text equals `text`. OUT: record_number.
StoreStatus StoreLookupKey(TableHandle handle, int key, uint32_t& record_number, std::string_view text);
// First entry not below (text, 0). OUT: record_number, text (the entry's text).
StoreStatus StoreSeekKey(TableHandle handle, int key, uint32_t& record_number, std::string& text);
// Puts the cursor before the first entry.
StoreStatus StoreResetCursor(TableHandle handle, int key);
// Next entry after the cursor. IN: the last entry returned (used to reposition
// after a change). OUT: record_number, text.
StoreStatus StoreStepCursor(TableHandle handle, int key, uint32_t& record_number, std::string& text);

// ---- Rebuild ---------------------------------------------------------------------------

// Rebuilds a table from its data file (and any save file left by an
// interrupted rebuild): compacts the records and builds every key again.
// Records giving a second entry to a key without equal keys are dropped and
// listed in the message file. Leaves the table closed. An exit signal that
// arrives meanwhile stops it at the next record or key entry, where the files
// say how to go on (kErrRebuildStopped): the next rebuild, or the next open,
// takes it up from there.
StoreStatus StoreRebuildTable(std::string_view name, uint32_t record_length, int key_count,
                              const KeyDescriptions& keys, const KeyBuilder& build_key);

// What the last StoreRebuildTable met beyond its normal course, for tools
// that tell the user.
struct RebuildNotes {
  // The save file's merge marker named a length that is not the file's own
  // (beyond its end, or not whole slots): the save file was read whole to
  // its end instead, every record in it kept.
  bool damaged_merge_marker = false;
  uint32_t marker_length = 0;
  uint32_t save_size = 0;
  uint32_t records_copied = 0;  // records taken from the save file
  uint32_t records_dropped = 0;  // records with a duplicate key, in the message file
};
const RebuildNotes& StoreLastRebuildNotes();

}  // namespace calvora
