/*
 * Reads the arguments of one sync, takes a lock on the current directory and brings up to three
 * collections in step with the tables there, one after the other. Directories come from the
 * options or, when none is given, from the configuration file. The saved state is loaded once
 * before the first collection, passed to each run as what the last sync saw, and written once
 * after the last. A collection that fails sets the exit code but does not keep the others from
 * running. The lock is held from before the load until after the save.
 */
#include "tools/calvdb/sync_command.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "config/config_block.h"
#include "config/config_file.h"
#include "interchange/collection_sync.h"
#include "interchange/sync_state.h"
#include "records/command_args.h"
#include "records/command_args.h"
#include "tools/calvdb/db_tool.h"

namespace calvora {
namespace {

namespace ix = interchange;
namespace fs = std::filesystem;

constexpr int kLockWaitMs = 10000;

// An unset directory means that its collection is not synced. The index doubles as SyncKind::Id
// and as the position in the option and key name arrays, so all of them must keep the same order.
struct SyncArgs {
  std::optional<std::string> dirs[3];  // by SyncKind::Id
  bool dry_run = false;
};

int Usage(std::ostream& err, const std::string& what) {
  err << "calvdb: " << what << " (see calvdb sync --help)\n";
  return kExitUsage;
}

// "--calendar DIR" or "--calendar=DIR" (the tools' one option reader).
// OUT: a (the directories set).
int ParseSyncArgs(const std::vector<std::string>& args, SyncArgs& a, std::ostream& err) {
  static constexpr const char* kOptions[] = {"--calendar", "--tasks", "--contacts"};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--dry-run") {
      a.dry_run = true;
      continue;
    }
    // The search ends at the first option that takes the argument. A repeated option overrides the
    // earlier one: "--tasks a --tasks b" leaves b.
    bool known = false;
    for (int k = 0; k < 3 && !known; ++k) {
      std::string dir;
      const OptionTake take = TakeOption(args, i, kOptions[k], dir);
      if (take == OptionTake::NotThis) continue;
      known = true;
      // The empty check catches "--tasks=", which names the option but gives no directory.
      if (take == OptionTake::Missing || dir.empty()) {
        return Usage(err, std::string(kOptions[k]) + " needs a directory");
      }
      a.dirs[k] = dir;
    }
    if (!known) return Usage(err, "unknown argument '" + Shown(arg) + "'");
  }
  // One directory option is enough to leave the configuration out altogether: with "--tasks x" a
  // configured calendar is not synced. "--dry-run" alone still falls back to it.
  if (!a.dirs[0] && !a.dirs[1] && !a.dirs[2]) {
    // No option: the directories of the configuration file's [sync].
    static constexpr const char* kKeys[] = {"calendar", "tasks", "contacts"};
    for (int k = 0; k < 3; ++k) {
      std::string dir = UserConfig("calvdb", err).Directory("sync", kKeys[k]);
      if (!dir.empty()) a.dirs[k] = dir;
    }
  }
  // Checked again because the configuration may have named no directory either.
  if (!a.dirs[0] && !a.dirs[1] && !a.dirs[2]) {
    return Usage(err,
                 "sync needs a directory: --calendar, --tasks or --contacts (or calendar, tasks, contacts "
                 "in the [sync] section of " +
                     Shown(ConfigFile::DefaultPath()) + ")");
  }
  return kExitOk;
}

// Holds the lock of the tables' directory against a second sync.
class DirectoryLock {
 public:
  // Close-on-exec keeps the descriptor out of a program started by this one, which would otherwise
  // go on holding the lock after this process ends.
  DirectoryLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  // Closing the descriptor gives up the lock, so the object must live as long as the work it
  // guards.
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time and could drop the lock while it is still
  // needed.
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // False only when another process holds the lock for kLockWaitMs; a
  // directory that takes no lock at all (some network mounts) is used
  // without one.
  bool Take() {
    if (fd_ < 0) return true;
    // Tries without blocking, then sleeps 50 ms: at waited = 0, 50 and so on up to 10000, which
    // makes 201 tries and 200 sleeps, about ten seconds.
    for (int waited = 0;; waited += 50) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EWOULDBLOCK) return true;
      if (waited >= kLockWaitMs) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  int fd_;
};

// The span is a year either way of today, cut to the valid day numbers: if today were day 100, it
// would start at 0 and not at -265. The day's start and end times go to both the calendar and the
// hours settings, so that the two agree.
ix::SyncWindow Window() {
  ix::SyncWindow w;
  DayNumber today = TodayNumber();
  w.calendar.from = std::max(0, today - 365);
  w.calendar.to = std::min(kLastDay, today + 365);
  w.calendar.day_start = w.hours.day_start = Config().DayStartTime();
  w.calendar.day_end = w.hours.day_end = Config().DayEndTime();
  return w;
}

// The first form is for words that do not change with the number ("1 added", "2 added"), the
// second for nouns ("1 fault", "0 faults").
std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what; }
std::string Count(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The table and file counts are printed even when zero; conflicts, copies, unsent copies and
// faults appear only when there are some. A dry run differs just by "would make " before the
// counts.
std::string SummaryLine(const ix::SyncKind& kind, const std::string& dir, const ix::SyncReport& r,
                        const ix::SyncWindow& window, bool dry_run) {
  std::string line = std::string(kind.name()) + " " + Shown(dir) + ": " + (dry_run ? "would make " : "") +
                     "tables " + Count(r.table_added, "added") + ", " + Count(r.table_changed, "changed") +
                     ", " + Count(r.table_removed, "removed") + "; files " + Count(r.file_added, "added") +
                     ", " + Count(r.file_changed, "changed") + ", " + Count(r.file_removed, "removed");
  if (r.conflicts > 0) line += "; " + Count(r.conflicts, "conflict", "conflicts");
  if (r.copies > 0) {
    line += "; " + Count(r.copies, "read-only copy made", "read-only copies made") + " from " +
            Count(r.copied, "repeating or many-day item", "repeating or many-day items") + " within " +
            FormatDate("yyyy-mm-dd", window.calendar.from) + " to " + FormatDate("yyyy-mm-dd", window.calendar.to);
  }
  if (r.not_sent > 0) line += "; " + Count(r.not_sent, "changed copy not sent", "changed copies not sent");
  if (r.faults > 0) line += "; " + Count(r.faults, "fault", "faults");
  return line;
}

// The directory of option `option` as an absolute path without links.
// OUT: dir. A message and false when it is no directory.
bool CollectionDir(const std::string& given, const char* option, std::string& dir, std::ostream& err) {
  std::error_code ec;
  // Needs an existing path and resolves links and "..", so "../cal" and the full name of the same
  // directory give one string. SyncAll compares that string with the one from the last sync.
  std::filesystem::path p = std::filesystem::canonical(given, ec);
  // The second test is skipped when the first failed, so ec still holds the reason for the
  // message.
  if (ec || !std::filesystem::is_directory(p, ec)) {
    // A relative name is taken in the data directory: say where it looked.
    std::error_code ignored;
    std::string where =
        fs::path(given).is_absolute() ? "" : " (" + Shown(fs::absolute(given, ignored).string()) + ")";
    err << "calvdb: " << option << " " << Shown(given) << where << ": "
        << (ec ? ec.message() : std::string("not a directory")) << " (vdirsyncer makes it on its first sync)\n";
    return false;
  }
  dir = p.string();
  return true;
}

int SyncAll(const SyncArgs& a, std::ostream& out, std::ostream& err) {
  static constexpr const char* kOptions[] = {"--calendar", "--tasks", "--contacts"};
  ix::SyncState state;
  std::string why;
  const std::string state_path(ix::SyncState::kFileName);
  // Nothing has been touched yet at this point. Going on without a readable state would lose the
  // knowledge of what was removed since the last sync.
  if (!ix::SyncState::Load(state_path, state, why)) {
    err << "calvdb: " << state_path << ": " << why
        << "; nothing synced (move the file away and sync again: the items are then paired anew by UID "
           "and content)\n";
    return kExitFailed;
  }
  // Kept to tell at the end whether the state changed and needs writing.
  const ix::SyncState loaded = state;
  const ix::SyncWindow window = Window();
  int rc = kExitOk;
  for (int k = 0; k < 3; ++k) {
    if (!a.dirs[k]) continue;
    std::string dir;
    if (!CollectionDir(*a.dirs[k], kOptions[k], dir, err)) {
      rc = kExitFailed;
      continue;
    }
    const ix::SyncKind& kind = ix::SyncKind::Of(static_cast<ix::SyncKind::Id>(k));
    const ix::SyncCollection* last = state.Find(kind.name());
    // The remembered items belong to another directory. Compared with this one, they could look
    // removed there, so the run gets no earlier state and pairs afresh.
    if (last != nullptr && last->dir != dir) {
      err << "calvdb: the " << kind.name() << " collection was " << Shown(last->dir)
          << " at the last sync; its items are paired anew with " << Shown(dir) << "\n";
      last = nullptr;
    }
    ix::Vdir vdir(dir, std::string(kind.extension()));
    ix::SyncCollection next;
    ix::SyncReport report;
    bool ran = ix::CollectionSync(kind, vdir, last, window, a.dry_run).Run(next, report, why);
    // Notes and the summary are printed for a failed run too, since it may have done part of its
    // work.
    for (const std::string& note : report.notes) err << "calvdb: " << Shown(note) << "\n";
    if (!ran) err << "calvdb: " << kind.name() << ": " << Shown(why) << "\n";
    if (!ran || report.faults > 0) rc = kExitFailed;
    out << SummaryLine(kind, dir, report, window, a.dry_run) << "\n";
    // A run that failed midway still records the items it finished. One that failed with none
    // leaves the earlier entry in place. Put comes after Run, which reads the earlier entry
    // through last.
    if (ran || !next.items.empty()) state.Put(std::move(next));
  }
  // A dry run updates the state in memory only and stops here; an unchanged state is not written
  // again.
  if (!a.dry_run && !(state.collections == loaded.collections) && !state.Save(state_path, why)) {
    err << "calvdb: " << state_path << ": " << why << " (the next sync pairs what was done by content)\n";
    rc = kExitFailed;
  }
  return rc;
}

}  // namespace

bool IsSyncCommand(const std::string& name) { return name == "sync"; }

int RunSyncCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help is looked for before parsing, so it wins over wrong arguments anywhere on the line and
  // needs neither lock nor directory.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << SyncCommandHelp();
      return kExitOk;
    }
  }
  SyncArgs a;
  if (int rc = ParseSyncArgs(args, a, err); rc != kExitOk) return rc;
  // Taken before SyncAll loads the state and released on return, after the save, so that two syncs
  // cannot both start from the same state and overwrite each other's.
  DirectoryLock lock;
  if (!lock.Take()) {
    err << "calvdb: another calvdb sync is running in this directory\n";
    return kExitFailed;
  }
  return SyncAll(a, out, err);
}

std::string SyncHelpLines() {
  return "  sync [--calendar DIR] [--tasks DIR] [--contacts DIR] [--dry-run]\n"
         "                         keep the tables and vdir collections in step\n";
}

std::string SyncCommandHelp() {
  return "Usage: calvdb sync [--calendar DIR] [--tasks DIR] [--contacts DIR] [--dry-run]\n"
         "Keeps the planner's tables and vdir collections (one .ics or .vcf file per\n"
         "item, as vdirsyncer, khal and khard keep them) in step, both ways: an item\n"
         "added, changed or removed on one side since the last sync is added, changed\n"
         "or removed on the other. vdirsyncer carries the directories to a CalDAV or\n"
         "CardDAV server.\n"
         "\n"
         "Options (each also as --option=DIR); without any, the directories named by\n"
         "calendar, tasks and contacts in the [sync] section of the configuration file:\n"
         "  --calendar DIR    APPTS and the events (VEVENT) of DIR\n"
         "  --tasks DIR       TODO and DONE and the things to do (VTODO) of DIR\n"
         "  --contacts DIR    NAMES and the vCards of DIR\n"
         "  --dry-run         report what would be done, change nothing\n"
         "\n"
         "An item changed on both sides is a conflict: the table keeps its version\n"
         "(written to the file), the file's version is added as a second record whose\n"
         "title begins \"(conflict)\", and a line says so. A repeating event (and one\n"
         "over several days) is expanded into copies from a year back to a year ahead,\n"
         "as import does; the copies begin \xE2\x88\x9E (read-only) and are never sent: a change\n"
         "to them is reported. What the last sync saw is kept in CALVORA.SYN beside\n"
         "the tables. A cut sync (Ctrl+C, a crash) loses nothing: the next one\n"
         "finishes the work.\n"
         "Exit codes: 0 in step, 1 a file could not be read or written (the rest is\n"
         "synced), 2 wrong usage.\n";
}

}  // namespace calvora
