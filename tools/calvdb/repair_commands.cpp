#include "tools/calvdb/repair_commands.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "records/cut_moves.h"
#include "records/store_error_text.h"
#include "store/data_file.h"
#include "store/store.h"
#include "store/table_check.h"
#include "tools/calvdb/table_files.h"

namespace calvora {
namespace {

using store::kDataHeaderSize;
using store::kDataModified;
using store::kDataRecordLength;

namespace fs = std::filesystem;

// A journal longer than its one byte holds an interrupted change.
bool JournalPending(TableId id) {
  std::error_code ec;
  auto size = fs::file_size(FileOf(id, "DIA"), ec);
  return !ec && size > 1;
}

// The current directory, for messages.
std::string HereName() {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  return ec ? std::string(".") : Shown(here.string());
}

// True when files cannot be created in the current directory.
bool DirectoryReadOnly() { return ::access(".", W_OK) != 0; }

int OneTableArg(TableCommand& cmd, const std::vector<std::string>& args, std::optional<TableId>& id) {
  if (args.size() != 2) return cmd.Usage(args[0] + " needs one table");
  id = cmd.Table(args[1]);
  return id ? kExitOk : kExitUsage;
}

// Opens with the journal, which undoes an interrupted change, and closes.
StoreStatus OpenWithJournal(TableId id) {
  TableHandle h = nullptr;
  StoreStatus s = StoreOpenTable(h, TableName(id), true);
  if (!s.ok()) return s;
  return StoreCloseTable(h);
}

// Why a change of the table cannot even start here, or empty.
std::string ReadOnlyLine(TableId id) {
  if (!DirectoryReadOnly()) return {};
  return "the directory " + HereName() + " is read-only: the journal " + FileOf(id, "DIA") +
         " and the files of a rebuild cannot be created there";
}

// The header of the data file, or of the save file of an interrupted rebuild.
// OUT: head. False when neither can be read.
bool ReadSourceHeader(TableId id, std::array<uint8_t, kDataHeaderSize>& head) {
  for (const char* ext : {"DAT", "SAV"}) {
    std::ifstream f(FileOf(id, ext), std::ios::binary);
    if (f.read(reinterpret_cast<char*>(head.data()), head.size())) return true;
  }
  return false;
}

struct FileMark {
  bool exists = false;
  fs::file_time_type time;
  uintmax_t size = 0;
  friend bool operator==(const FileMark&, const FileMark&) = default;
};

FileMark MarkOf(const std::string& path) {
  FileMark m;
  std::error_code ec;
  m.exists = fs::exists(path, ec);
  if (m.exists) {
    m.time = fs::last_write_time(path, ec);
    m.size = fs::file_size(path, ec);
  }
  return m;
}

// Why the interrupted change in the journal could not be undone before a
// rebuild (the open with the journal failed with `s`).
std::string NotUndoneLine(TableId id, StoreStatus s) {
  const std::string dia = FileOf(id, "DIA");
  const std::string tail = "; the records are rebuilt as they are";
  if (s.code() == kErrNeedsRebuild && !Exists(FileOf(id, "IX"))) {
    return "the interrupted change in " + dia + " cannot be undone without the index" + tail;
  }
  if (s.code() == kErrNeedsRebuild) {
    return "a change to the table was cut short, so " + dia + " is not undone" + tail;
  }
  if (s.code() == kErrUndoFailed) {
    return "the interrupted change in " + dia + " cannot be undone (the journal is damaged)" + tail;
  }
  return "the interrupted change in " + dia + " cannot be undone (" + StoreErrorText(s.code()) + ")" + tail;
}

// True when the data file carries the modified mark (a rebuild marks it
// while it builds the keys).
bool DataFileMarked(TableId id) {
  std::ifstream f(FileOf(id, "DAT"), std::ios::binary);
  f.seekg(kDataModified);
  char mark = 0;
  return f.get(mark) && mark != 0;
}

// How long a rebuild waits for another program's rebuild of the same table.
constexpr int kOtherRebuildWaitMs = 30 * 60 * 1000;

// Takes and drops the exclusive lock of `path`, waiting up to wait_ms. OUT:
// was_busy when another program held it. False when it is still held.
bool PassLock(const std::string& path, int wait_ms, bool& was_busy) {
  was_busy = false;
  int fd = -1;
  if (FileOpen(path, OpenMode::ReadOnly, &fd) != kDosOk) return true;  // gone: nothing held
  DosError e = FileLock(fd, true, 0);
  if (e == kDosSharingViolation) {
    was_busy = true;
    e = wait_ms > 0 ? FileLock(fd, true, wait_ms) : e;
  }
  FileClose(fd);
  return e == kDosOk;
}

// A rebuild by another program holds the save file's lock until the records
// are copied, then the data file's until the keys are built. When one is at
// work, waits for it; true when it left the table sound, so that there is
// nothing left to do. OUT: live (its records).
bool WaitForOtherRebuild(TableCommand& cmd, TableId id, uint32_t& live) {
  bool busy_save = false, busy_data = false;
  PassLock(FileOf(id, "SAV"), 0, busy_save);
  if (!busy_save && DataFileMarked(id)) PassLock(FileOf(id, "DAT"), 0, busy_data);
  if (!busy_save && !busy_data) return false;
  cmd.out() << TableName(id) << ": another program is rebuilding the table; waiting for it\n";
  cmd.out().flush();
  bool busy = false;
  if (busy_save) PassLock(FileOf(id, "SAV"), kOtherRebuildWaitMs, busy);
  StoreSetLockWait(kOtherRebuildWaitMs);  // its data file, while it builds the keys
  TableHandle h = nullptr;
  const bool sound = StoreOpenTableReadOnly(h, TableName(id)).ok();
  StoreSetLockWait(10000);
  if (!sound) return false;
  live = StoreLiveCount(h);
  StoreCloseTable(h);
  return !Exists(FileOf(id, "SAV"));
}

// Finishes the moves out of TODO or DONE that were cut: the records of `id`
// its partner holds too leave `id`. OUT: removed. A missing partner has none.
StoreStatus FinishMovesOutOf(TableId id, uint32_t& removed) {
  removed = 0;
  TableId other = PartnerTable(id);
  if (other == id || !Exists(FileOf(other, "DAT"))) return StoreStatus();
  TableHandle partner = nullptr;
  StoreStatus s = StoreOpenTableReadOnly(partner, TableName(other));
  if (!s.ok()) return s;
  TableHandle h = nullptr;
  s = StoreOpenTable(h, TableName(id), true);
  if (s.ok()) {
    s = FinishCutMoves(h, id, partner, removed);
    StoreStatus closed = StoreCloseTable(h);
    if (s.ok()) s = closed;
  }
  StoreCloseTable(partner);
  return s;
}

}  // namespace

int RunRecover(TableCommand& cmd, const std::vector<std::string>& args) {
  std::optional<TableId> id;
  if (int rc = OneTableArg(cmd, args, id); rc != kExitOk) return rc;
  if (std::string why = FilesFault(*id); !why.empty()) return cmd.Fail(*id, why);
  if (!Exists(FileOf(*id, "DAT"))) {
    return cmd.Fail(
        *id, Exists(FileOf(*id, "SAV")) ? SaveFileLine(*id) : "no data file " + FileOf(*id, "DAT") + " here");
  }
  bool pending = JournalPending(*id);
  if (!Exists(FileOf(*id, "DIA")) && DirectoryReadOnly()) {
    cmd.out() << TableName(*id) << ": nothing to undo\n";  // no journal, nothing interrupted
    return kExitOk;
  }
  StoreStatus s = OpenWithJournal(*id);
  const std::string name = TableName(*id);
  if (s.code() == kErrNeedsRebuild) {
    if (std::string why = HeaderFault(*id); !why.empty()) return cmd.Fail(*id, why);
    return cmd.Fail(*id, "the index must be rebuilt first; run 'calvdb rebuild " + name + "'");
  }
  if (s.code() == kErrUndoFailed) {
    return cmd.Fail(*id, "the interrupted change in " + FileOf(*id, "DIA") +
                             " cannot be undone (the journal is damaged); run 'calvdb rebuild " + name +
                             "', which builds the index again from the records");
  }
  if (!s.ok()) {
    if (std::string why = ReadOnlyLine(*id); !why.empty()) return cmd.Fail(*id, why);
    return cmd.Fail(*id, "recovery failed: " + StoreErrorText(s.code()));
  }
  uint32_t finished = 0;
  s = FinishMovesOutOf(*id, finished);
  if (!s.ok()) {
    return cmd.Fail(*id, "the moves to " + std::string(TableName(PartnerTable(*id))) +
                             " that were cut could not be finished: " + StoreErrorText(s.code()));
  }
  if (pending) cmd.out() << name << ": an interrupted change was undone\n";
  if (finished > 0) {
    cmd.out() << name << ": " << Plural(finished, "thing to do", "things to do") << " also in "
              << TableName(PartnerTable(*id)) << " removed here: the cut moves are finished\n";
  }
  if (!pending && finished == 0) cmd.out() << name << ": nothing to undo\n";
  return kExitOk;
}

int RunRebuild(TableCommand& cmd, const std::vector<std::string>& args) {
  std::optional<TableId> id;
  if (int rc = OneTableArg(cmd, args, id); rc != kExitOk) return rc;
  const TableDef& def = TableDefOf(*id);
  if (std::string why = FilesFault(*id); !why.empty()) return cmd.Fail(*id, why);
  std::array<uint8_t, kDataHeaderSize> head{};
  if (!ReadSourceHeader(*id, head)) {
    return cmd.Fail(
        *id, "no data file " + FileOf(*id, "DAT") + " (nor " + FileOf(*id, "SAV") + ") to rebuild from");
  }
  if (std::string why = ReadOnlyLine(*id); !why.empty()) return cmd.Fail(*id, why);
  // A length below 21 is a header never written or damaged: the slots are
  // read with the table's own length. Any other length is another table's.
  uint32_t length = get_u32le(&head[kDataRecordLength]);
  if (length >= kMinRecordLength && length != def.record_length) {
    return cmd.Fail(*id, "the data file does not hold " + std::string(def.name) +
                             " records: record length is " + std::to_string(length) + ", not " +
                             std::to_string(def.record_length));
  }
  if (uint32_t done = 0; WaitForOtherRebuild(cmd, *id, done)) {
    cmd.out() << def.name << ": rebuilt by the other program, " << Plural(done, "record", "records")
              << "; nothing left to do\n";
    return kExitOk;
  }
  // An exit signal stops the rebuild at its next safe point; the lines
  // below are written before the program acts on it.
  ExitDeferral hold;
  // Undo an interrupted change first where the table still allows it; else
  // the rebuild starts afresh and the journal goes with the old files.
  if (JournalPending(*id)) {
    StoreStatus undo = OpenWithJournal(*id);
    if (undo.ok()) {
      cmd.out() << def.name << ": an interrupted change was undone first\n";
    } else {
      cmd.out() << def.name << ": " << NotUndoneLine(*id, undo) << "\n";
    }
  }
  FileMark before = MarkOf(FileOf(*id, "MSG"));
  StoreStatus s = StoreRebuildTable(def.name, def.record_length, def.key_count, KeyDescriptionsOf(*id),
                                    KeyBuilderOf(*id));
  const RebuildNotes notes = StoreLastRebuildNotes();
  if (notes.damaged_merge_marker) {
    cmd.out() << def.name << ": the merge marker of " << FileOf(*id, "SAV") << " is damaged (it gives "
              << notes.marker_length << " bytes, the file has " << notes.save_size
              << "); every record in it was read to its end and kept\n";
  }
  if (s.code() == kErrRebuildStopped) {
    return cmd.Fail(*id, "the rebuild was stopped by a signal; run 'calvdb rebuild " + std::string(def.name) +
                             "' again and it goes on from there");
  }
  if (!s.ok()) return cmd.Fail(*id, "rebuild failed: " + StoreErrorText(s.code()));
  TableHandle h = nullptr;
  uint32_t live = 0;
  if (StoreOpenTableReadOnly(h, def.name).ok()) {
    live = StoreLiveCount(h);
    StoreCloseTable(h);
  }
  cmd.out() << def.name << ": rebuilt, " << Plural(live, "record", "records") << "\n";
  if (!(MarkOf(FileOf(*id, "MSG")) == before)) {
    cmd.out() << def.name << ": records with a duplicate key were dropped; they are listed in "
              << FileOf(*id, "MSG") << "\n";
  }
  cmd.out().flush();
  return kExitOk;
}

}  // namespace calvora
