/*
 * Replaces fsync and fdatasync for the program and adds up their calls and time in process-wide
 * counters. Both go through Timed, which forwards to the real function and returns its result. Now
 * reads the running totals, so the difference of two readings covers the work between them.
 */
#include "bench/fsync_timer.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <atomic>
#include <cerrno>

namespace calvora::bench {

namespace {

std::atomic<uint64_t> g_calls{0};
std::atomic<uint64_t> g_nanos{0};
std::atomic<uint64_t> g_journal_calls{0};

// True when `fd` is a journal file (its name ends in ".DIA").
bool IsJournal(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[512];
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  // readlink adds no terminator and returns -1 on failure, so the test works from n, and an error
  // counts as no journal.
  return n >= 4 && std::memcmp(path + n - 4, ".DIA", 4) == 0;
}

using SyncFn = int (*)(int);

uint64_t Nanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

int Timed(SyncFn real, int fd) {
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const uint64_t t0 = Nanos();
  const int rc = real(fd);
  g_nanos.fetch_add(Nanos() - t0, std::memory_order_relaxed);
  g_calls.fetch_add(1, std::memory_order_relaxed);
  // The name is looked up after the clock has stopped, so this cost stays out of the sync time.
  if (IsJournal(fd)) g_journal_calls.fetch_add(1, std::memory_order_relaxed);
  return rc;
}

// RTLD_NEXT searches only the objects after this one; finding the definitions below instead would
// make them call themselves without end.
SyncFn Next(const char* name) { return reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, name)); }

}  // namespace

FsyncTimer::Totals FsyncTimer::Now() {
  return {g_calls.load(std::memory_order_relaxed),
          static_cast<double>(g_nanos.load(std::memory_order_relaxed)) / 1e9,
          g_journal_calls.load(std::memory_order_relaxed)};
}

}  // namespace calvora::bench

extern "C" int fsync(int fd) {
  static const calvora::bench::SyncFn real = calvora::bench::Next("fsync");
  return calvora::bench::Timed(real, fd);
}

extern "C" int fdatasync(int fd) {
  static const calvora::bench::SyncFn real = calvora::bench::Next("fdatasync");
  return calvora::bench::Timed(real, fd);
}
