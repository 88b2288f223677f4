/*
 * Puts a thin layer between SQLite and its default VFS that passes calls on unchanged and counts
 * those that force data to disk. Register fills in the VFS table from the default one, and Open
 * then gives each file the forwarding method table. From there SQLite's file calls reach the
 * wrapper, which looks up the base file object and calls the same method on it. Directory opens
 * are counted by a replacement system call installed in the base VFS. Both paths add to one
 * process-wide counter that Syncs reads.
 */
#include "bench/sync_counting_vfs.h"

#include <sqlite3.h>

#include <atomic>

namespace calvora::bench {

namespace {

// Relaxed ordering is enough because the counter guards no other data.
std::atomic<uint64_t> g_syncs{0};
// Null until Register has found the default VFS, and so also the sign that registration work was
// done. The forwarding functions dereference it without a test.
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs{};
sqlite3_syscall_ptr g_open_directory = nullptr;

// Layout: our header, then the base VFS's file object (szOsFile bytes).
struct CountingFile {
  // Must stay the first member: SQLite knows the object only as a sqlite3_file and reads pMethods
  // from its start.
  sqlite3_file header;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
  return Real(f)->pMethods->xRead(Real(f), p, n, off);
}
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  return Real(f)->pMethods->xWrite(Real(f), p, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  // Counted before the call is passed on, so a sync that fails counts too.
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
// The base's own answers are passed on here and below, because SQLite bases journal and sync
// decisions on them, and other values could change the very count being measured.
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1 methods only: no shared memory (the benchmark uses rollback
// journals) and no memory mapping, so SQLite never asks for the others.
const sqlite3_io_methods kMethods = {1,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReserved,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* cf = reinterpret_cast<CountingFile*>(f);
  // The base object starts directly behind our header, in the extra room that szOsFile asked
  // SQLite to allocate.
  cf->real = reinterpret_cast<sqlite3_file*>(cf + 1);
  const int rc = g_base->xOpen(g_base, name, cf->real, flags, out_flags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so it is set only when
  // there is an open base file to forward to.
  cf->header.pMethods = (rc == SQLITE_OK && cf->real->pMethods) ? &kMethods : nullptr;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int sync_dir) { return g_base->xDelete(g_base, name, sync_dir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_base->xAccess(g_base, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_base->xFullPathname(g_base, name, n, out);
}
int Randomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int LastError(sqlite3_vfs*, int n, char* out) { return g_base->xGetLastError(g_base, n, out); }

// The unix VFS opens a directory only to force it to disk.
int OpenDirectory(const char* path, int* fd) {
  g_syncs.fetch_add(1, std::memory_order_relaxed);
  // The saved pointer has SQLite's generic system call type and must be cast back to the true
  // signature before the call.
  return reinterpret_cast<int (*)(const char*, int*)>(g_open_directory)(path, fd);
}

}  // namespace

bool SyncCountingVfs::Register() {
  if (g_base != nullptr) return true;
  sqlite3_initialize();
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (base == nullptr) return false;
  g_vfs.iVersion = 1;
  // SQLite allocates this many bytes per file. With 8-byte pointers the header takes 16, so a base
  // size of 120 would give 136.
  g_vfs.szOsFile = static_cast<int>(sizeof(CountingFile)) + base->szOsFile;
  g_vfs.mxPathname = base->mxPathname;
  g_vfs.zName = kName;
  g_vfs.xOpen = Open;
  g_vfs.xDelete = Delete;
  g_vfs.xAccess = Access;
  g_vfs.xFullPathname = FullPathname;
  g_vfs.xDlOpen = nullptr;
  g_vfs.xDlError = nullptr;
  g_vfs.xDlSym = nullptr;
  g_vfs.xDlClose = nullptr;
  g_vfs.xRandomness = Randomness;
  g_vfs.xSleep = Sleep;
  g_vfs.xCurrentTime = CurrentTime;
  g_vfs.xGetLastError = LastError;
  // Has to precede sqlite3_vfs_register, after which SQLite may call the forwarding functions.
  g_base = base;
  // The system call members exist only from version 3 of the VFS structure, so the version is
  // tested before they are touched.
  if (base->iVersion >= 3 && base->xGetSystemCall && base->xSetSystemCall) {
    g_open_directory = base->xGetSystemCall(base, "openDirectory");
    if (g_open_directory != nullptr) {
      // The original was fetched first because OpenDirectory calls it. The replacement sits in the
      // base VFS itself, so directory opens by connections on the default VFS are counted as well.
      base->xSetSystemCall(base, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(OpenDirectory));
    }
  }
  return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
}

uint64_t SyncCountingVfs::Syncs() { return g_syncs.load(std::memory_order_relaxed); }

}  // namespace calvora::bench
