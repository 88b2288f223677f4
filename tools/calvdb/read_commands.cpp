#include "tools/calvdb/read_commands.h"

#include <algorithm>
#include <optional>

#include "platform/bytes.h"
#include "records/command_args.h"
#include "records/cut_moves.h"
#include "records/key_audit.h"
#include "records/record_dump.h"
#include "records/store_error_text.h"
#include "records/table_reader.h"
#include "store/data_file.h"
#include "store/store.h"
#include "store/table_check.h"
#include "tools/calvdb/table_files.h"

namespace calvora {
namespace {

using store::kDataFreeCount;
using store::kDataSlots;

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

// The things to do of open table `id` (TODO or DONE) that its partner
// holds too: a move between them was cut. A line each, naming the two
// recovers that finish it either way; none when the partner cannot be read.
std::vector<std::string> PairFaults(TableHandle h, TableId id) {
  TableId other = PartnerTable(id);
  TableHandle partner = nullptr;
  if (other == id || !Exists(FileOf(other, "DAT")) || !StoreOpenTableReadOnly(partner, TableName(other)).ok()) {
    return {};
  }
  std::vector<std::string> stamps;
  StoreStatus s = StampsInBoth(h, partner, stamps);
  StoreCloseTable(partner);
  std::vector<std::string> faults;
  if (!s.ok()) return faults;
  const std::string todo = TableName(TableId::Todo), done = TableName(TableId::Done);
  for (const std::string& stamp : stamps) {
    faults.push_back("thing to do " + DumpKeyText(stamp) + " is in " + TableName(other) +
                     " too (a move between " + todo + " and " + done + " was cut): 'calvdb recover " + todo +
                     "' finishes marking it done, 'calvdb recover " + done + "' marking it not done");
  }
  return faults;
}

// check: one table. Returns the number of faults (an unreadable table is one).
// `pairs`: also name the things to do its partner table holds too.
size_t CheckOne(TableCommand& cmd, TableId id, bool pairs) {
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
    if (faults.empty() && pairs) faults = PairFaults(h, id);
    StoreCloseTable(h);
    if (!faults.empty() && shaped) cmd.err() << "calvdb: " << name << ": " << RebuildRemedy(id) << "\n";
  }
  if (Exists(FileOf(id, "SAV")) && Exists(FileOf(id, "DAT"))) faults.push_back(SaveFileLine(id));
  for (const std::string& line : faults) cmd.out() << name << ": " << line << "\n";
  if (faults.empty()) cmd.out() << name << ": ok, " << live << " records\n";
  return faults.size();
}

// "--key N" or "--key=N". OUT: key. False (with a usage line) when malformed.
bool ParseKeyOption(TableCommand& cmd, const std::vector<std::string>& args, size_t& i, int& key) {
  std::string text;
  if (TakeOption(args, i, "--key", text) == OptionTake::Missing) {
    cmd.Usage("--key needs a key number");
    return false;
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
bool OpenChecked(TableCommand& cmd, TableId id, TableHandle& h) {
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

}  // namespace

int RunCheck(TableCommand& cmd, const std::vector<std::string>& args) {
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
    // A pair is named once: under TODO, or under DONE when TODO is not checked.
    bool pairs = id == TableId::Todo ||
                 (id == TableId::Done && std::find(tables.begin(), tables.end(), TableId::Todo) == tables.end());
    faults += CheckOne(cmd, id, pairs);
  }
  if (present == 0) {
    cmd.err() << "calvdb: no tables in this directory\n";
    return kExitFailed;
  }
  return faults == 0 ? kExitOk : kExitFailed;
}

int RunDump(TableCommand& cmd, const std::vector<std::string>& args) {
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

int RunStats(TableCommand& cmd, const std::vector<std::string>& args) {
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

}  // namespace calvora
