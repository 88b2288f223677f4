/*
 * Turns a store error code into a phrase for people, with the number kept in the result. A fixed
 * table is searched first, then a range of codes that share one phrase is tried, and a code that
 * fits neither yields just its number. The lookup has no state and does not touch the store.
 */
#include "records/store_error_text.h"

#include <string_view>

#include "records/data_set.h"
#include "store/store.h"

namespace calvora {
namespace {

// The text views a string literal, which lives as long as the program, so an entry owns nothing.
struct Words {
  uint16_t code;
  std::string_view text;
};

// Searched from the top, so a code entered twice would show its first text. The order has no other
// effect. Limits such as 100 keys or length 30 are typed into the phrases and must be edited by
// hand if the store's limits change. The last phrase begins with "its" and reads properly only
// after words that name the table.
constexpr Words kWords[] = {
    {kErrPathNotFound, "the directory does not exist"},
    {kErrTooManyFiles, "too many open files"},
    {kErrFileNotFound, "file not found"},
    {kErrInvalidHandle, "invalid file handle"},
    {kErrInvalidAccess, "invalid access mode"},
    {kErrNoBuffers, "not enough memory for the page buffers"},
    {kErrInsertRecordUndone, "storing the record failed and was undone"},
    {kErrFreeRecordUndone, "freeing the record failed and was undone"},
    {kErrInsertKeyUndone, "adding a key failed and was undone"},
    {kErrRemoveKeyUndone, "removing a key failed and was undone"},
    {kErrNeedsRebuild, "the index must be rebuilt"},
    {kErrRecordTooShort, "record length below 21"},
    {kErrNoKeyStateMemory, "not enough memory for the keys"},
    {kErrTooManyKeys, "more than 100 keys"},
    {kErrBadKeyLength, "key length outside 1 to 30"},
    {kErrHeaderKeyCount, "the data file header gives more than 100 keys"},
    {kErrReadPastEnd, "read past the end of a file (file damaged or cut short)"},
    {kErrWriteIncomplete, "write incomplete (disk full?)"},
    {kErrNotOpen, "the table is not open"},
    {kErrNoTableMemory, "not enough memory for a new table"},
    {kErrNoOpenMemory, "not enough memory to open the table"},
    {kErrDriveNotReady, "drive not ready"},
    {kErrStoredKeyLength, "the index file gives a key length outside 1 to 30"},
    {kErrStoredPageSize, "the index file gives a page size that fits no key length"},
    {kErrKeyTooLong, "key text longer than the key"},
    {kErrWriteRecordZero, "write to record 0"},
    {kErrBufferTooSmall, "record buffer shorter than the record length"},
    {kErrFreeRecordZero, "freeing record 0"},
    {kErrOtherDos, "file access failed (or the table is in use by another program)"},
    {kErrCloseFailed, "closing the table failed"},
    {kErrBadKeyNumber, "no such key"},
    {kErrUndoFailed, "undoing from the journal failed"},
    {kErrJournalPending, "the journal holds an interrupted change"},
    {kErrReadOnly, "the table is open only for reading"},
    {kErrLookupNotFound, "no entry with that key"},
    {kErrSeekNotFound, "no entry at or after that key"},
    {kErrRemoveNotFound, "the key entry to remove is not present"},
    {kErrDuplicateKey, "an entry with that key is present already"},
    {kErrCorrupt, "a page or chain of the table is damaged"},
    {kErrStepEnd, "no further entry"},
    {kErrNoSourceFile, "neither the data file nor a save file is present"},
    {kErrRebuildMemory, "not enough memory for the rebuild"},
    {kErrRebuildRecordLength, "record length of 65536 or more"},
    {kErrRebuildStopped, "the rebuild was stopped; the next rebuild goes on from there"},
    {kErrCopyMemory, "not enough memory to copy the data file"},
    {kErrBadTableHandle, "invalid table handle"},
    {kErrAlreadyStarted, "the store is already started"},
    {kErrNotStarted, "the store is not started"},
    {kErrTableShape,
     "its data file's header gives another record length or key count (see 'calvdb check', "
     "'calvdb rebuild')"},
};

}  // namespace

// For kErrNotOpen the result is "the table is not open (store error N)", N being the code in
// decimal. Success is not singled out: 0, which a completed change leaves in StoreError, is worded
// as an error too, so check the status before calling.
std::string StoreErrorText(uint16_t code) {
  std::string number = "store error " + std::to_string(code);
  for (const Words& w : kWords) {
    if (w.code == code) return std::string(w.text) + " (" + number + ")";
  }
  // Both bounds are excluded, and the range is tried only after the table, so a listed code inside
  // it would keep its own phrase.
  if (code > kErrTextFileBase && code < kErrPathNotFound) {
    return "writing the message file failed (" + number + ")";
  }
  // A code added to the store without an entry above still gives a usable message.
  return number;
}

}  // namespace calvora
