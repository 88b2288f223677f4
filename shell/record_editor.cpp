/*
 * Does the table work behind a record list. Reading, rewriting and removing each open a
 * TableFrame, run the store operation on its handle, close it through Finish and then show a
 * failure in a box; a frame that did not open just makes them return false. Reading goes through
 * ReadByWay, which turns a ReadWay into a key order and a filter on Tag. DropAtExit wraps a
 * removal as an exit step, without a box.
 */
#include "shell/record_editor.h"

#include "datetime/text_field.h"
#include "platform/dos_file.h"
#include "records/store_error_text.h"
#include "shell/working_date.h"
#include "tui/message_box.h"

namespace calvora::shell {

namespace {

// Tag offsets: NAMES keeps it after the stamp, the dated layouts after Date.
constexpr size_t kNameTagOffset = 21;
constexpr size_t kDatedTagOffset = 25;
constexpr size_t kTagMax = 8;

size_t TagOffsetOf(TableId table) { return table == TableId::Names ? kNameTagOffset : kDatedTagOffset; }

// Ends a frame: its close status when the work itself went well.
StoreStatus Finish(TableFrame& frame, StoreStatus work) {
  // Close runs whatever the work returned, so the table is closed before a caller's error box
  // waits for the user.
  StoreStatus closed = frame.Close();
  return work.ok() ? closed : work;
}

StoreStatus ReadByWay(TableHandle h, TableId table, ReadWay way, const RecordVisitor& visit) {
  size_t tag_at = TagOffsetOf(table);
  switch (way) {
    case ReadWay::Day: return ReadDay(h, table, WorkingDate(), visit);
    case ReadWay::Key1: return ReadTable(h, kKeyStamp, visit);
    // True keeps the read going: a record with another Tag answers true without reaching visit.
    case ReadWay::Key1Tagged:
      return ReadTable(h, kKeyStamp, [&](uint32_t n, std::span<const uint8_t> r) {
        return TagAt(r, tag_at) != "CMP" || visit(n, r);
      });
    // Here another Tag answers false, which ends the read.
    case ReadWay::Key2UntilTag:
      return ReadTable(h, kKeySortName, [&](uint32_t n, std::span<const uint8_t> r) {
        return TagAt(r, tag_at) == "CMP" && visit(n, r);
      });
  }
  return StoreStatus();
}

}  // namespace

// The field spans kTagMax + 1 = 9 bytes, so a NAMES record needs at least 21 + 9 = 30.
std::string TagAt(std::span<const uint8_t> record, size_t offset) {
  if (record.size() < offset + kTagMax + 1) return std::string();
  return GetTextField(record.data() + offset, kTagMax);
}

std::string StoreFailureText(std::string_view what, StoreStatus status) {
  std::string why = StoreErrorText(status.code());
  if (FileDiskFullSeen()) why = std::string(kDiskFullText) + ": " + why;
  return std::string(what) + "\r" + why;
}

void ShowStoreFailure(std::string_view what, StoreStatus status) {
  tui::messageBox(StoreFailureText(what, status), tui::mfError | tui::mfOKButton);
}

// False does not mean that nothing was visited: records read before the failure have already gone
// to visit.
bool ReadRecords(TableId table, ReadWay way, const RecordVisitor& visit) {
  TableFrame frame(table);
  if (!frame.ok()) return false;
  StoreStatus s = Finish(frame, ReadByWay(frame.handle(), table, way, visit));
  if (!s.ok()) ShowStoreFailure("The table could not be read completely.", s);
  return s.ok();
}

bool StoreChangedRecord(TableId table, std::span<const uint8_t> old_record,
                        std::span<const uint8_t> new_record) {
  TableFrame frame(table);
  if (!frame.ok()) return false;
  StoreStatus s = Finish(frame, RewriteWithKeys(frame.handle(), table, old_record, new_record));
  if (!s.ok()) ShowStoreFailure("The change was not saved.", s);
  return s.ok();
}

// A record that is no longer in the table is gone already: not a failure.
bool RemoveStoredRecord(TableId table, std::span<const uint8_t> record) {
  TableFrame frame(table);
  if (!frame.ok()) return false;
  StoreStatus s = RemoveWithKeys(frame.handle(), table, record);
  // Cleared before Finish, so a failed close is still reported.
  if (s.code() == kErrLookupNotFound) s = StoreStatus();
  s = Finish(frame, s);
  if (!s.ok()) ShowStoreFailure("The record could not be removed.", s);
  return s.ok();
}

ExitStepId DropAtExit(TableId table, std::span<const uint8_t> record) {
  // The step owns a copy, since a span does not keep the caller's bytes alive until the exit.
  std::vector<uint8_t> bytes(record.begin(), record.end());
  return AddExitStep([table, bytes] {
    TableFrame frame(table);
    if (!frame.ok()) return;
    RemoveWithKeys(frame.handle(), table, bytes);
    frame.Close();
  });
}

}  // namespace calvora::shell
