/*
 * Runs one maintenance command on the table files in the current directory and returns its exit
 * code. RunDbCommand picks a handler by the first word; the handler parses the remaining
 * arguments, looks at which of the table's files exist and then goes through the store. check,
 * dump and stats open tables read-only, while recover and rebuild may change files. Helpers mostly
 * pass problems up as text, with empty meaning none, and the handlers turn them into output lines
 * and an exit code. A SAV file marks a rebuild that did not finish, so it is looked for separately
 * from the store's own status.
 */
#include "records/db_tool.h"

#include <filesystem>
#include <fstream>
#include <optional>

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
using store::kDataRecordLength;
using store::kDataSlots;

namespace fs = std::filesystem;

// The path is relative, which is what ties every command to the current directory.
std::string FileOf(TableId id, const char* ext) { return std::string(TableName(id)) + "." + ext; }

bool Exists(const std::string& path) {
  // With an error code the query does not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  return fs::exists(path, ec);
}

// A journal longer than its one byte holds an interrupted change.
bool JournalPending(TableId id) {
  std::error_code ec;
  auto size = fs::file_size(FileOf(id, "DIA"), ec);
  // On failure file_size returns the largest possible value, so without the error test a missing
  // journal would count as an interrupted change.
  return !ec && size > 1;
}

std::string TableNames() {
  std::string s;
  for (TableId id : kAllTables) s += std::string(s.empty() ? "" : " ") + TableName(id);
  return s;
}

// Carries the two output streams through the handlers and ties each kind of error line to its exit
// code, so a handler can print and leave with one return statement. It holds references, so the
// streams must outlive it.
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
  // Prints the usage line itself when the name is unknown; callers just return kExitUsage and must
  // not print a second message.
  std::optional<TableId> Table(const std::string& arg) {
    std::optional<TableId> id = TableOfName(arg);
    if (!id) Usage("unknown table '" + arg + "'; the tables are " + TableNames());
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

// Opens table `id` read-only. OUT: handle. Returns the empty text, or why
// the table cannot be read.
std::string OpenForReading(TableId id, TableHandle& h) {
  std::string name = TableName(id);
  // Looked at before the store is asked, so that a table whose records sit in the save file is
  // told apart from one that is not there at all.
  if (!Exists(FileOf(id, "DAT"))) {
    return Exists(FileOf(id, "SAV")) ? SaveFileLine(id)
                                     : "no data file " + FileOf(id, "DAT") + " here";
  }
  StoreStatus s = StoreOpenTableReadOnly(h, name);
  switch (s.code()) {
    case 0: return {};
    // Undoing the change would mean writing, which a read-only open must not do, so the user is
    // sent to the command that does.
    case kErrJournalPending:
      return FileOf(id, "DIA") + " holds an interrupted change; run 'calvdb recover " + name + "'";
    case kErrNeedsRebuild:
      return "the index must be rebuilt (" + FileOf(id, "IX") +
             " is missing or unreadable, or the table was left marked modified); run "
             "'calvdb rebuild " + name + "'";
    default: return "cannot be opened: " + StoreErrorText(s.code());
  }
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
    // Stops here because the loop below indexes def.keys by the table's own key count; a larger
    // count than the definition's would read past the wanted keys.
    return faults;
  }
  for (int k = 1; k <= keys; ++k) {
    KeyStats st;
    if (!StoreKeyInfo(h, k, st).ok()) continue;
    const KeyDef& want = def.keys[k - 1];
    if (st.length != want.length || st.equal_allowed != want.equal_allowed) {
      faults.push_back("key " + std::to_string(k) + " is (" + std::to_string(st.length) +
                       (st.equal_allowed ? ", equal keys" : ", unique") + "), not (" +
                       std::to_string(want.length) +
                       (want.equal_allowed ? ", equal keys" : ", unique") + ")");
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
  // Each stage relies on the one before: the structure is checked only for the right shape, and
  // keys are audited only on a sound structure. When an early stage finds faults, live stays 0.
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
    faults = TableFaults(h, id, live);
    // Closed on this branch only, since a non-empty reason means the table was not opened.
    StoreCloseTable(h);
  }
  // Both files must exist here. With the data file gone, OpenForReading has already given the same
  // line, and the fault would count twice. A table that is otherwise in order still fails while a
  // save file lies beside it.
  if (Exists(FileOf(id, "SAV")) && Exists(FileOf(id, "DAT"))) faults.push_back(SaveFileLine(id));
  for (const std::string& line : faults) cmd.out() << name << ": " << line << "\n";
  if (faults.empty()) cmd.out() << name << ": ok, " << live << " records\n";
  return faults.size();
}

int Check(Command& cmd, const std::vector<std::string>& args) {
  std::vector<TableId> tables;
  // Starts at 1 because args[0] is the command word. All names are resolved before a table is
  // opened, so a misspelt one ends the command without partial results.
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
    // Absence is a fault only for a table the user named; in a check of all tables it just gets a
    // line of its own.
    if (!here && !named) {  // a table is created on its first use
      cmd.out() << TableName(id) << ": not created yet\n";
      continue;
    }
    ++present;
    faults += CheckOne(cmd, id);
  }
  // Reached with 0 only when no table was named, because named tables are counted whether or not
  // their files exist.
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
    // Moves the caller's index on to the number, so the caller's loop does not take it for a table
    // name.
    text = args[++i];
  } else {
    // 6 is the length of "--key=", so "--key=2" leaves "2".
    text = args[i].substr(6);
  }
  // Digits only, and at most three of them, so stoi can neither throw nor overflow. "-1" is
  // refused here, while "0" passes and is left to the caller's range check.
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
  // A save file settles the matter before any open, so h is left untouched in that case.
  std::string why = Exists(FileOf(id, "SAV")) ? SaveFileLine(id) : OpenForReading(id, h);
  if (!why.empty()) {
    cmd.Fail(id, why);
    return false;
  }
  std::vector<std::string> shape = ShapeFaults(h, id);
  if (shape.empty()) return true;
  // The caller owns an open table only when the result is true; a table of the wrong shape is
  // closed here, and just its first difference is reported.
  StoreCloseTable(h);
  cmd.Fail(id, FileOf(id, "DAT") + " does not hold " + TableName(id) + " records: " +
                   shape.front());
  return false;
}

int Dump(Command& cmd, const std::vector<std::string>& args) {
  std::optional<TableId> id;
  int key = 1;
  for (size_t i = 1; i < args.size(); ++i) {
    // rfind with position 0 tests for a prefix. The option may stand before or after the table
    // name, and the last one given wins.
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
  // The range can be checked only now, because the number of keys depends on the table and the
  // option may come first. For a table with three keys, --key 4 is refused before any file is
  // opened.
  if (key < 1 || key > keys) {
    return cmd.Usage(std::string(TableName(*id)) + " has keys 1 to " + std::to_string(keys));
  }
  TableHandle h = nullptr;
  if (!OpenChecked(cmd, *id, h)) return kExitFailed;
  std::vector<std::string> names = DumpFieldNames(*id);
  // The record number is not one of the table's fields, so its heading is added here and its value
  // at the front of each row below; the two must stay in step.
  names.insert(names.begin(), "Record");
  cmd.out() << JoinFields(names) << "\n";
  StoreStatus s = ReadTable(h, key, [&](uint32_t n, std::span<const uint8_t> rec) {
    std::vector<std::string> fields = DumpFields(*id, rec);
    fields.insert(fields.begin(), std::to_string(n));
    cmd.out() << JoinFields(fields) << "\n";
    return true;
  });
  // Closed before the status is looked at, so that both outcomes release the table.
  StoreCloseTable(h);
  // Rows printed before the failure stay in the output; the exit code and the error line are what
  // show that the list is incomplete.
  if (!s.ok()) return cmd.Fail(*id, "reading the records failed: " + StoreErrorText(s.code()));
  return kExitOk;
}

std::string Plural(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Why the data file header's counts cannot be those of the file, or empty.
std::string HeaderFault(TableId id, uint32_t slots, uint32_t free_count) {
  std::error_code ec;
  uintmax_t size = fs::file_size(FileOf(id, "DAT"), ec);
  uintmax_t held = ec ? 0 : size / TableDefOf(id).record_length;
  // The header fills the place of slot 0, so the slots must number fewer than the record lengths
  // in the file. With records of 236 bytes, a file of 1180 holds 5 lengths: 4 slots pass, 5 do
  // not. A file longer than its slots need is accepted.
  if (free_count <= slots && !ec && uintmax_t{slots} < held) return {};
  return "the header of " + FileOf(id, "DAT") + " is damaged (" + std::to_string(slots) +
         " slots, " + std::to_string(free_count) + " free, the file holds " +
         std::to_string(held > 0 ? held - 1 : 0) + "); run 'calvdb check " + TableName(id) + "'";
}

int Stats(Command& cmd, const std::vector<std::string>& args) {
  if (args.size() != 2) return cmd.Usage("stats needs one table");
  std::optional<TableId> id = cmd.Table(args[1]);
  if (!id) return kExitUsage;
  TableHandle h = nullptr;
  if (!OpenChecked(cmd, *id, h)) return kExitFailed;
  // Record 0 is the header and is read like any other record, so the buffer has to be a full
  // record long.
  std::vector<uint8_t> head(StoreRecordLength(h));
  StoreStatus s = StoreReadRecord(h, 0, head);
  if (!s.ok()) {
    StoreCloseTable(h);
    return cmd.Fail(*id, "reading the header failed: " + StoreErrorText(s.code()));
  }
  uint32_t slots = get_u32le(&head[kDataSlots]);
  // The counts come from the file itself, so they are compared with its size before any of them is
  // printed.
  if (std::string why = HeaderFault(*id, slots, get_u32le(&head[kDataFreeCount])); !why.empty()) {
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
              << (st.equal_allowed ? "equal keys" : "unique") << "): "
              << Plural(st.entries, "entry", "entries") << ", "
              << Plural(st.pages_taken, "page", "pages") << " taken, "
              << Plural(st.free_pages, "free page", "free pages") << ", depth " << st.depth
              << "\n";
  }
  StoreCloseTable(h);
  return kExitOk;
}

int OneTableArg(Command& cmd, const std::vector<std::string>& args, std::optional<TableId>& id) {
  // Two entries are the command word and the table. On kExitOk id holds a value; on any other
  // result the message has been printed and id must not be read.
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

int Recover(Command& cmd, const std::vector<std::string>& args) {
  std::optional<TableId> id;
  if (int rc = OneTableArg(cmd, args, id); rc != kExitOk) return rc;
  if (!Exists(FileOf(*id, "DAT"))) {
    return cmd.Fail(*id, Exists(FileOf(*id, "SAV")) ? SaveFileLine(*id)
                                                   : "no data file " + FileOf(*id, "DAT") + " here");
  }
  // Has to be asked before the open, which undoes the change; afterwards there would be no telling
  // whether anything had been pending.
  bool pending = JournalPending(*id);
  StoreStatus s = OpenWithJournal(*id);
  // Kept apart from other failures because the user can act on it: the index has to be built again
  // before the table opens.
  if (s.code() == kErrNeedsRebuild) {
    return cmd.Fail(*id, "the index must be rebuilt first; run 'calvdb rebuild " +
                             std::string(TableName(*id)) + "'");
  }
  if (!s.ok()) return cmd.Fail(*id, "recovery failed: " + StoreErrorText(s.code()));
  cmd.out() << TableName(*id)
            << (pending ? ": an interrupted change was undone\n" : ": nothing to undo\n");
  return kExitOk;
}

// The header of the data file, or of the save file of an interrupted rebuild.
// OUT: head. False when neither can be read.
bool ReadSourceHeader(TableId id, std::array<uint8_t, kDataHeaderSize>& head) {
  // The data file comes first; the save file is tried when it is missing or shorter than a header,
  // as a short read also fails. A later full read overwrites whatever a short one left in head.
  for (const char* ext : {"DAT", "SAV"}) {
    std::ifstream f(FileOf(id, ext), std::ios::binary);
    if (f.read(reinterpret_cast<char*>(head.data()), head.size())) return true;
  }
  return false;
}

// A snapshot of a file for telling whether it changed. Two snapshots of a missing file are equal,
// since the other fields then keep their defaults.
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

int Rebuild(Command& cmd, const std::vector<std::string>& args) {
  std::optional<TableId> id;
  if (int rc = OneTableArg(cmd, args, id); rc != kExitOk) return rc;
  const TableDef& def = TableDefOf(*id);
  std::array<uint8_t, kDataHeaderSize> head{};
  if (!ReadSourceHeader(*id, head)) {
    return cmd.Fail(*id, "no data file " + FileOf(*id, "DAT") + " (nor " + FileOf(*id, "SAV") +
                             ") to rebuild from");
  }
  // Read straight from the file because a table in need of a rebuild may not open. A file with
  // another record length is turned away before anything on disk is changed.
  uint32_t length = get_u32le(&head[kDataRecordLength]);
  if (length != def.record_length) {
    return cmd.Fail(*id, "the data file does not hold " + std::string(def.name) +
                             " records: record length is " + std::to_string(length) +
                             ", not " + std::to_string(def.record_length));
  }
  // Undo an interrupted change first where the index still allows it; else
  // the rebuild starts afresh and the journal goes with the old files.
  if (JournalPending(*id)) {
    if (OpenWithJournal(*id).ok()) {
      cmd.out() << def.name << ": an interrupted change was undone first\n";
    } else {
      cmd.out() << def.name << ": the interrupted change in " << FileOf(*id, "DIA")
                << " cannot be undone without the index; the records are rebuilt as they are\n";
    }
  }
  // A message file from an earlier rebuild may still be lying here, so its mere existence proves
  // nothing; the mark must be taken before the rebuild for the comparison below to mean anything.
  FileMark before = MarkOf(FileOf(*id, "MSG"));
  StoreStatus s = StoreRebuildTable(def.name, def.record_length, def.key_count,
                                    KeyDescriptionsOf(*id), KeyBuilderOf(*id));
  if (!s.ok()) return cmd.Fail(*id, "rebuild failed: " + StoreErrorText(s.code()));
  TableHandle h = nullptr;
  uint32_t live = 0;
  // Opened again just to count the records for the closing line.
  if (StoreOpenTableReadOnly(h, def.name).ok()) {
    live = StoreLiveCount(h);
    StoreCloseTable(h);
  }
  cmd.out() << def.name << ": rebuilt, " << Plural(live, "record", "records") << "\n";
  // A new, resized or rewritten message file means that this rebuild listed dropped records.
  if (!(MarkOf(FileOf(*id, "MSG")) == before)) {
    cmd.out() << def.name << ": records with a duplicate key were dropped; they are listed in "
              << FileOf(*id, "MSG") << "\n";
  }
  return kExitOk;
}

}  // namespace

// This list and the dispatch in RunDbCommand must name the same commands, so a new one goes into
// both and into the help text. "report" appears in the help but is not a command of this set.
bool IsDbCommand(const std::string& name) {
  return name == "check" || name == "dump" || name == "stats" || name == "recover" ||
         name == "rebuild";
}

int RunDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Command cmd(out, err);
  // Tested before args[0] is read. The handlers receive the whole list, command word included,
  // which is why their own arguments start at index 1.
  if (args.empty()) return cmd.Usage("a command is needed");
  const std::string& name = args[0];
  if (name == "check") return Check(cmd, args);
  if (name == "dump") return Dump(cmd, args);
  if (name == "stats") return Stats(cmd, args);
  if (name == "recover") return Recover(cmd, args);
  if (name == "rebuild") return Rebuild(cmd, args);
  return cmd.Usage("unknown command '" + name + "'");
}

std::string DbToolHelp() {
  // The table names near the end are built from kAllTables and follow it, but the count "all
  // seven" is fixed text and has to be changed by hand when a table is added.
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
         "Tables: " + TableNames() + " (in any case).\n"
         "check, dump and stats only read: they change, create and delete no file.\n"
         "Exit codes: 0 done, 1 a fault found or the command failed, 2 wrong usage.\n";
}

}  // namespace calvora
