#include "tools/calvdb/db_tool.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/dos_file.h"
#include "platform/exit_chain.h"

#include "platform/bytes.h"
#include "records/key_audit.h"
#include "records/record_dump.h"
#include "records/store_error_text.h"
#include "records/table_def.h"
#include "records/table_reader.h"
#include "store/data_file.h"
#include "store/store.h"
#include "store/table_check.h"

namespace calvora {
namespace {

using store::kDataFreeCount;
using store::kDataHeaderSize;
using store::kDataModified;
using store::kDataRecordLength;
using store::kDataSlots;

namespace fs = std::filesystem;

std::string FileOf(TableId id, const char* ext) { return std::string(TableName(id)) + "." + ext; }

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// A journal longer than its one byte holds an interrupted change.
bool JournalPending(TableId id) {
  std::error_code ec;
  auto size = fs::file_size(FileOf(id, "DIA"), ec);
  return !ec && size > 1;
}

std::string TableNames() {
  std::string s;
  for (TableId id : kAllTables) s += std::string(s.empty() ? "" : " ") + TableName(id);
  return s;
}

// What `path` is when it exists but is not a regular file, or empty.
std::string NotRegular(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st) || fs::is_regular_file(st)) return {};
  const char* what = fs::is_directory(st)                                 ? "a directory"
                     : fs::is_fifo(st)                                    ? "a FIFO"
                     : fs::is_character_file(st) || fs::is_block_file(st) ? "a device"
                     : fs::is_socket(st)                                  ? "a socket"
                                                                          : "of an unknown kind";
  return path + " is " + what + ", not a regular file; move it out of the way";
}

// The current directory, for messages.
std::string HereName() {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  return ec ? std::string(".") : Shown(here.string());
}

// True when files cannot be created in the current directory.
bool DirectoryReadOnly() { return ::access(".", W_OK) != 0; }

class Command {
 public:
  Command(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  int Usage(const std::string& what) {
    err_ << "calvdb: " << what << " (see calvdb --help)\n";
    return kExitUsage;
  }
  int Fail(TableId id, const std::string& what) {
    err_ << "calvdb: " << TableName(id) << ": " << what << "\n";
    return kExitFailed;
  }
  std::optional<TableId> Table(const std::string& arg) {
    std::optional<TableId> id = TableOfName(arg);
    if (!id) Usage("unknown table '" + Shown(arg) + "'; the tables are " + TableNames());
    return id;
  }

  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }

 private:
  std::ostream& out_;
  std::ostream& err_;
};

// What a save file left by an interrupted rebuild means to the user.
std::string SaveFileLine(TableId id) {
  return FileOf(id, "SAV") + " holds the records of an interrupted rebuild; run 'calvdb rebuild " +
         TableName(id) + "'";
}

// A data file shorter than its 21-byte header: nothing in it can be read.
std::string TooShortLine(TableId id, uintmax_t size) {
  return FileOf(id, "DAT") + " is damaged: it is shorter than its header (" + std::to_string(size) +
         " bytes of " + std::to_string(kDataHeaderSize) +
         "); it cannot be rebuilt and is left untouched; put a copy back, or remove it and "
         "the table is created empty at its next use";
}

// Why the files of table `id` cannot be used at all, or empty: a file of
// the table that is no regular file, a data file shorter than its header. The
// one check every command makes first.
std::string FilesFault(TableId id) {
  for (const char* ext : {"DAT", "IX", "DIA", "SAV", "MSG"}) {
    if (std::string why = NotRegular(FileOf(id, ext)); !why.empty()) return why;
  }
  std::error_code ec;
  const uintmax_t size = fs::file_size(FileOf(id, "DAT"), ec);
  if (!ec && size < kDataHeaderSize) return TooShortLine(id, size);
  return {};
}

// Why the data file header of `id` (the file of `size` bytes) cannot hold
// what it counts, or empty; with what can be done.
std::string HeaderFault(TableId id) {
  std::array<uint8_t, kDataHeaderSize> head{};
  std::ifstream f(FileOf(id, "DAT"), std::ios::binary);
  if (!f.read(reinterpret_cast<char*>(head.data()), head.size())) return {};
  std::error_code ec;
  const uintmax_t size = fs::file_size(FileOf(id, "DAT"), ec);
  if (ec) return {};
  const uint32_t slots = get_u32le(&head[kDataSlots]);
  const uint32_t free_count = get_u32le(&head[kDataFreeCount]);
  const uint32_t length = get_u32le(&head[kDataRecordLength]);
  const std::string fault = DataHeaderFault(slots, free_count, length, size);
  if (fault.empty()) return {};
  const std::string remedy =
      "; 'calvdb rebuild " + std::string(TableName(id)) + "' keeps every record slot that can be read";
  if (length >= kMinRecordLength && size % length != 0 && size >= length) {
    return FileOf(id, "DAT") + " is cut short (" + fault + ")" + remedy;
  }
  const uint32_t rl = length >= kMinRecordLength ? length : TableDefOf(id).record_length;
  const uintmax_t held = size >= rl ? size / rl - 1 : 0;
  return "the header of " + FileOf(id, "DAT") + " is damaged (" + std::to_string(slots) + " slots, " +
         std::to_string(free_count) + " free, the file holds " + std::to_string(held) +
         (length < kMinRecordLength ? ", record length " + std::to_string(length) : std::string()) + ")" +
         remedy;
}

// Opens table `id` read-only. OUT: handle. Returns the empty text, or why
// the table cannot be read.
std::string OpenForReading(TableId id, TableHandle& h) {
  std::string name = TableName(id);
  if (std::string why = FilesFault(id); !why.empty()) return why;
  if (!Exists(FileOf(id, "DAT"))) {
    return Exists(FileOf(id, "SAV")) ? SaveFileLine(id) : "no data file " + FileOf(id, "DAT") + " here";
  }
  StoreStatus s = StoreOpenTableReadOnly(h, name);
  switch (s.code()) {
    case 0: return {};
    case kErrJournalPending:
      return FileOf(id, "DIA") + " holds an interrupted change; run 'calvdb recover " + name + "'";
    case kErrNeedsRebuild: {
      if (std::string why = HeaderFault(id); !why.empty()) return why;
      return "the index must be rebuilt (" + FileOf(id, "IX") +
             " is missing or unreadable, or a change to the table was cut short); run "
             "'calvdb rebuild " +
             name + "'";
    }
    default: return "cannot be opened: " + StoreErrorText(s.code());
  }
}

// The line after fault lines of a table that a rebuild repairs.
std::string RebuildRemedy(TableId id) {
  return "run 'calvdb rebuild " + std::string(TableName(id)) + "' to build the index again from the records";
}

// Where the open table differs from the shape its name calls for.
std::vector<std::string> ShapeFaults(TableHandle h, TableId id) {
  const TableDef& def = TableDefOf(id);
  std::vector<std::string> faults;
  uint32_t length = StoreRecordLength(h);
  if (length != def.record_length) {
    faults.push_back("record length is " + std::to_string(length) + ", not " +
                     std::to_string(def.record_length));
  }
  int keys = StoreKeyCount(h);
  if (keys != def.key_count) {
    faults.push_back("has " + std::to_string(keys) + " keys, not " + std::to_string(def.key_count));
    return faults;
  }
  for (int k = 1; k <= keys; ++k) {
    KeyStats st;
    if (!StoreKeyInfo(h, k, st).ok()) continue;
    const KeyDef& want = def.keys[k - 1];
    if (st.length != want.length || st.equal_allowed != want.equal_allowed) {
      faults.push_back("key " + std::to_string(k) + " is (" + std::to_string(st.length) +
                       (st.equal_allowed ? ", equal keys" : ", unique") + "), not (" +
                       std::to_string(want.length) + (want.equal_allowed ? ", equal keys" : ", unique") +
                       ")");
    }
  }
  return faults;
}

// Every fault of one open table: shape, structure, then records against keys.
// The structure lines quote key texts as stored (sort keys are binary), so
// they are escaped to keep one fault a line of plain text.
std::vector<std::string> TableFaults(TableHandle h, TableId id, uint32_t& live) {
  std::vector<std::string> faults = ShapeFaults(h, id);
  live = 0;
  if (!faults.empty()) return faults;
  faults = CheckTable(h);
  for (std::string& line : faults) line = DumpKeyText(line);
  if (!faults.empty()) return faults;
  return AuditKeys(h, id, live);
}

// check: one table. Returns the number of faults (an unreadable table is one).
size_t CheckOne(Command& cmd, TableId id) {
  std::string name = TableName(id);
  std::vector<std::string> faults;
  uint32_t live = 0;
  TableHandle h = nullptr;
  std::string why = OpenForReading(id, h);
  if (!why.empty()) {
    faults.push_back(why);
  } else {
    const bool shaped = ShapeFaults(h, id).empty();
    faults = TableFaults(h, id, live);
    StoreCloseTable(h);
    if (!faults.empty() && shaped) cmd.err() << "calvdb: " << name << ": " << RebuildRemedy(id) << "\n";
  }
  if (Exists(FileOf(id, "SAV")) && Exists(FileOf(id, "DAT"))) faults.push_back(SaveFileLine(id));
  for (const std::string& line : faults) cmd.out() << name << ": " << line << "\n";
  if (faults.empty()) cmd.out() << name << ": ok, " << live << " records\n";
  return faults.size();
}

int Check(Command& cmd, const std::vector<std::string>& args) {
  std::vector<TableId> tables;
  for (size_t i = 1; i < args.size(); ++i) {
    std::optional<TableId> id = cmd.Table(args[i]);
    if (!id) return kExitUsage;
    tables.push_back(*id);
  }
  bool named = !tables.empty();
  if (!named) tables.assign(kAllTables.begin(), kAllTables.end());
  size_t faults = 0;
  int present = 0;
  for (TableId id : tables) {
    bool here = Exists(FileOf(id, "DAT")) || Exists(FileOf(id, "SAV"));
    if (!here && !named) {  // a table is created on its first use
      cmd.out() << TableName(id) << ": not created yet\n";
      continue;
    }
    ++present;
    faults += CheckOne(cmd, id);
  }
  if (present == 0) {
    cmd.err() << "calvdb: no tables in this directory\n";
    return kExitFailed;
  }
  return faults == 0 ? kExitOk : kExitFailed;
}

// "--key N" or "--key=N". OUT: key. False (with a usage line) when malformed.
bool ParseKeyOption(Command& cmd, const std::vector<std::string>& args, size_t& i, int& key) {
  std::string text;
  if (args[i] == "--key") {
    if (i + 1 >= args.size()) {
      cmd.Usage("--key needs a key number");
      return false;
    }
    text = args[++i];
  } else {
    text = args[i].substr(6);
  }
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) {
    cmd.Usage("--key needs a key number, not '" + text + "'");
    return false;
  }
  key = std::stoi(text);
  return true;
}

// Opens a table for dump or stats, reporting why it cannot be. A save file
// of an interrupted rebuild refuses it too: the table would show only part of
// its records. OUT: h.
bool OpenChecked(Command& cmd, TableId id, TableHandle& h) {
  std::string why = Exists(FileOf(id, "SAV")) ? SaveFileLine(id) : OpenForReading(id, h);
  if (!why.empty()) {
    cmd.Fail(id, why);
    return false;
  }
  std::vector<std::string> shape = ShapeFaults(h, id);
  if (shape.empty()) return true;
  StoreCloseTable(h);
  cmd.Fail(id, FileOf(id, "DAT") + " does not hold " + TableName(id) + " records: " + shape.front());
  return false;
}

int Dump(Command& cmd, const std::vector<std::string>& args) {
  std::optional<TableId> id;
  int key = 1;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--key" || args[i].rfind("--key=", 0) == 0) {
      if (!ParseKeyOption(cmd, args, i, key)) return kExitUsage;
    } else if (!id) {
      if (!(id = cmd.Table(args[i]))) return kExitUsage;
    } else {
      return cmd.Usage("dump takes one table, not also '" + args[i] + "'");
    }
  }
  if (!id) return cmd.Usage("dump needs a table");
  int keys = TableDefOf(*id).key_count;
  if (key < 1 || key > keys) {
    return cmd.Usage(std::string(TableName(*id)) + " has keys 1 to " + std::to_string(keys));
  }
  TableHandle h = nullptr;
  if (!OpenChecked(cmd, *id, h)) return kExitFailed;
  std::vector<std::string> names = DumpFieldNames(*id);
  names.insert(names.begin(), "Record");
  cmd.out() << JoinFields(names) << "\n";
  std::string line;  // one buffer for every line
  StoreStatus s = ReadTable(h, key, [&](uint32_t n, std::span<const uint8_t> rec) {
    line.clear();
    AppendDumpLine(*id, n, rec, line);
    line.push_back('\n');
    cmd.out().write(line.data(), static_cast<std::streamsize>(line.size()));
    return true;
  });
  StoreCloseTable(h);
  if (!s.ok()) return cmd.Fail(*id, "reading the records failed: " + StoreErrorText(s.code()));
  return kExitOk;
}

std::string Plural(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int Stats(Command& cmd, const std::vector<std::string>& args) {
  if (args.size() != 2) return cmd.Usage("stats needs one table");
  std::optional<TableId> id = cmd.Table(args[1]);
  if (!id) return kExitUsage;
  TableHandle h = nullptr;
  if (!OpenChecked(cmd, *id, h)) return kExitFailed;
  std::vector<uint8_t> head(StoreRecordLength(h));
  StoreStatus s = StoreReadRecord(h, 0, head);
  if (!s.ok()) {
    StoreCloseTable(h);
    return cmd.Fail(*id, "reading the header failed: " + StoreErrorText(s.code()));
  }
  uint32_t slots = get_u32le(&head[kDataSlots]);
  if (std::string why = HeaderFault(*id); !why.empty()) {
    StoreCloseTable(h);
    return cmd.Fail(*id, why);
  }
  cmd.out() << TableName(*id) << ": " << Plural(StoreLiveCount(h), "record", "records") << ", "
            << Plural(get_u32le(&head[kDataFreeCount]), "free slot", "free slots") << ", "
            << Plural(slots, "slot", "slots") << " of " << StoreRecordLength(h) << " bytes\n";
  for (int k = 1; k <= StoreKeyCount(h); ++k) {
    KeyStats st;
    if (!StoreKeyInfo(h, k, st).ok()) continue;
    cmd.out() << "key " << k << " (" << st.length << " characters, "
              << (st.equal_allowed ? "equal keys" : "unique")
              << "): " << Plural(st.entries, "entry", "entries") << ", "
              << Plural(st.pages_taken, "page", "pages") << " taken, "
              << Plural(st.free_pages, "free page", "free pages") << ", depth " << st.depth << "\n";
  }
  StoreCloseTable(h);
  return kExitOk;
}

int OneTableArg(Command& cmd, const std::vector<std::string>& args, std::optional<TableId>& id) {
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

int Recover(Command& cmd, const std::vector<std::string>& args) {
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
  cmd.out() << TableName(*id) << (pending ? ": an interrupted change was undone\n" : ": nothing to undo\n");
  return kExitOk;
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
bool WaitForOtherRebuild(Command& cmd, TableId id, uint32_t& live) {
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

int Rebuild(Command& cmd, const std::vector<std::string>& args) {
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

}  // namespace

std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      const char* hex = "0123456789ABCDEF";
      out += c == '\\' ? std::string("\\\\") : std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
  }
  return out;
}

bool IsDbCommand(const std::string& name) {
  return name == "check" || name == "dump" || name == "stats" || name == "recover" || name == "rebuild";
}

std::string DbCommandHelp(const std::string& name) {
  const std::string tables = "Tables: " + TableNames() + " (in any case).\n";
  if (name == "check") {
    return "Usage: calvdb check [TABLE...]\n"
           "Checks the files of each table (all seven when none is named) and that every\n"
           "record's keys are in place: one line per fault on standard output, exit code 1\n"
           "on any. Reads only: changes, creates and deletes no file.\n" +
           tables;
  }
  if (name == "dump") {
    return "Usage: calvdb dump TABLE [--key N]\n"
           "Lists the records in the order of key N (default 1), one line each, fields\n"
           "separated by tabs, after a line of field names. Reads only.\n" +
           tables;
  }
  if (name == "stats") {
    return "Usage: calvdb stats TABLE\n"
           "Gives the records, free slots and slots of the data file, and the entries,\n"
           "pages and depth of each key. Reads only.\n" +
           tables;
  }
  if (name == "recover") {
    return "Usage: calvdb recover TABLE\n"
           "Undoes a change that the table's journal (TABLE.DIA) shows interrupted, as the\n"
           "planner does when it next opens the table.\n" +
           tables;
  }
  if (name == "rebuild") {
    return "Usage: calvdb rebuild TABLE\n"
           "Builds the table's index again from its records (and from TABLE.SAV, left by\n"
           "an interrupted rebuild). Records with a duplicate unique key are dropped and\n"
           "listed in TABLE.MSG. Ctrl+C stops it where the next rebuild goes on.\n" +
           tables;
  }
  return {};
}

int RunDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Command cmd(out, err);
  if (args.empty()) return cmd.Usage("a command is needed");
  const std::string& name = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--help" && args[i] != "-h") continue;
    out << DbCommandHelp(name);
    out.flush();
    if (!out) {
      err << "calvdb: writing the help text failed\n";
      return kExitFailed;
    }
    return kExitOk;
  }
  if (name == "check") return Check(cmd, args);
  if (name == "dump") return Dump(cmd, args);
  if (name == "stats") return Stats(cmd, args);
  if (name == "recover") return Recover(cmd, args);
  if (name == "rebuild") return Rebuild(cmd, args);
  return cmd.Usage("unknown command '" + Shown(name) + "'");
}

std::string DbToolHelp() {
  return "Usage: calvdb COMMAND [ARGUMENTS]\n"
         "Checks, lists and repairs the planner's tables in the current directory,\n"
         "and prints its reports.\n"
         "\n"
         "Commands:\n"
         "  check [TABLE...]       check the files of each table (all seven when none is\n"
         "                         named) and that every record's keys are in place;\n"
         "                         one line per fault, exit code 1 on any\n"
         "  dump TABLE [--key N]   list the records in the order of key N (default 1),\n"
         "                         one line each, fields separated by tabs\n"
         "  stats TABLE            records, free slots, and the pages and depth of each key\n"
         "  recover TABLE          undo a change the table's journal shows interrupted\n"
         "  rebuild TABLE          build the table's index again from its records\n"
         "  report NAME [OPTIONS]  print a report: daily, weekly, work, time, projects,\n"
         "                         todo or expenses; options: --working-date MM/DD/YY,\n"
         "                         --date TEXT, --month TEXT, --year TEXT, --plain,\n"
         "                         -o DEST (a file, or PRN for the printer)\n"
         "  --help                 show this text\n"
         "  --version              show the version\n"
         "\n"
         "Tables: " +
         TableNames() +
         " (in any case).\n"
         "check, dump and stats only read: they change, create and delete no file.\n"
         "Exit codes: 0 done, 1 a fault found or the command failed, 2 wrong usage.\n";
}

}  // namespace calvora
