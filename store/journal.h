// Before-image journal of a table (the file T.DIA).
//
//   | offset | size | content                                   |
//   |--------|------|-------------------------------------------|
//   |   0    |  1   | one byte of no significance               |
//   |   1    |  ... | records, in the order they were appended  |
// A clean journal is exactly 1 byte long. Records, told apart by their first
// 16-bit word (little-endian):
//
// Page record (word 1..62 = item count c), 14 + c * (L + 9) bytes:
//   | 0 | 2 | item count c                                   |
//   | 2 | 2 | key number                                     |
//   | 4 | 2 | no significance (0)                            |
//   | 6 | c * (L + 9) | the page's items, packed as on disk  |
//   | 6 + c(L+9)  | 4 | page number                          |
//   | 10 + c(L+9) | 4 | the page's first child               |
// Header record (word 1000), 34 bytes:
//   | 0  | 2  | 1000                                                      |
//   | 2  | 2  | key number; 0 = the data file header                      |
//   | 4  | 26 | header image: the key header, or the 21-byte data header  |
//   |    |    | followed by 5 spare bytes (below)                         |
//   | 30 | 4  | relink: -2 none, else a free chain link to put back       |
// End record (word 2000), 2 bytes: ends an undo; accepted, never written.
//
// The spare bytes of a data header image (image offsets 21..25) name the slot
// a record change is about to write: byte 21 is 'F' (a freeing) or 'I' (an
// insertion that adds a slot to the file), bytes 22..25 the record number.
// 'F': the undo zeroes that slot's link unless the slot is on the restored
// free chain, so an undone freeing never leaves a live record looking freed.
// 'I': the slot lies beyond the restored slot count; the undo cuts the file
// back to it when it is the file's last slot, else puts -1 in its link, so
// that no rebuild (which reads slots to the end of the file) takes an undone
// record for one in use. Older journals carry zeros there and are undone as
// before.
//
// Rules (journal on):
//  1. A page is never written to the index file, nor a freed page's link,
//     before its before-image is in the journal and the journal is forced.
//  2. Each page and the header are journaled at most once per change.
//  3. Within one key change only the first page taken may come from the free
//     chain (the header record can put back one link only); later pages extend
//     the file.
//  4. A change ends by cutting the journal back to 1 byte (success) or by
//     undoing it (failure); a failed undo leaves the journal for the next open.
//
// States of a table's journal (journal on):
//   CLEAN     the file is 1 byte and nothing is buffered
//   BUFFERED  a change's records wait in memory; the file is still clean
//   FORCED    records are on disk and forced: pages or a header may follow
//   PENDING   the file holds records of a change no longer running (a crash,
//             or an undo that failed); a read-only open refuses the table
// Transitions:
//   CLEAN    → BUFFERED  [JournalPage, JournalHeader]  a change's first record
//   BUFFERED → FORCED    [CommitJournal]  before a journaled page or header is written
//   FORCED   → FORCED    [JournalPage, JournalHeader, CommitJournal]  more of the change
//   BUFFERED → CLEAN     [EndChange]  success or failure: nothing reached the file
//   FORCED   → CLEAN     [EndChange → CutBack]  success
//   FORCED   → CLEAN     [EndChange → RunUndo → CutBack]  failure, undone
//   FORCED   → PENDING   [EndChange]  failure, the undo failed (kErrUndoFailed)
//   PENDING  → CLEAN     [Undo → CutBack]  the next open with the journal
//   PENDING  → PENDING   [Undo]  the undo failed again (kErrUndoFailed)
#pragma once
#include <cstdint>

#include "store/table_block.h"

namespace calvora::store {

inline constexpr uint16_t kJournalHeaderWord = 1000;
inline constexpr uint16_t kJournalEndWord = 2000;
inline constexpr uint32_t kHeaderRecordSize = 34;
inline constexpr uint32_t kPageRecordFixed = 14;
inline constexpr int32_t kNoRelink = -2;
inline constexpr uint8_t kFreedMarker = 'F';
inline constexpr uint8_t kInsertedMarker = 'I';
static_assert(kHeaderRecordSize == 4 + kKeyHeaderSize + 4);

// Starts a change of key k (0: a record change): clears the journaled pages
// and copies the header in its present state.
void BeginChange(TableBlock& t, int k);
// Appends page `no` of key k once per change.
bool JournalPage(TableBlock& t, int k, uint32_t no);
// Appends the header record once per change.
bool JournalHeader(TableBlock& t, int32_t relink);
bool CommitJournal(TableBlock& t);
// Ends the change: on success cuts the journal back; on failure undoes it and
// reports undone_code (kErrUndoFailed when the undo fails).
bool EndChange(TableBlock& t, bool succeeded, uint16_t undone_code);
// Undoes the journal into the table's files and key states.
bool Undo(TableBlock& t);
// Truncates the journal to its first byte and forces it.
bool CutBack(TableBlock& t);

}  // namespace calvora::store
