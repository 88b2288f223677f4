// The store as a whole: its status pair, its state and the validation of
// every call, program start and end, StartStore and StopStore.
#include <algorithm>
#include <fstream>
#include <string>

#include "platform/exit_chain.h"
#include "store/open_tables.h"
#include "store/page_cache.h"
#include "store/store.h"
#include "store/store_status.h"

namespace calvora {

// Keeps the state that store calls are validated against, and starts and ends the store.
// StartStore queues the exit step and sizes the page cache before it sets started, which the
// handle and key checks build on. Both ways of ending close the tables while started is still
// true, because StoreCloseAll refuses to run otherwise, and drop the cache only afterwards.
bool StoreOK = true;
uint16_t StoreError = 0;

namespace store {

// Never destroyed, like the page cache: exit steps may run late.
StoreState& State() {
  static StoreState* s = new StoreState;
  return *s;
}

bool ValidateStarted() { return State().started ? true : Fail(kErrNotStarted); }

bool ValidateHandle(TableHandle h) {
  if (!ValidateStarted()) return false;
  const auto& open = State().open;
  // The list is searched before magic is read, so a handle to a table already deleted is refused
  // without being dereferenced.
  if (h == nullptr || std::find(open.begin(), open.end(), h) == open.end()) {
    return Fail(kErrBadTableHandle);
  }
  return h->magic == kTableMagic ? true : Fail(kErrBadTableHandle);
}

bool ValidateKey(TableHandle h, int key) {
  if (!ValidateHandle(h)) return false;
  return key >= 1 && key <= h->key_count ? true : Fail(kErrBadKeyNumber);
}

// Dereferences the handle unchecked; ValidateHandle or ValidateKey must have passed first.
bool ValidateWritable(TableHandle h) { return h->read_only ? Fail(kErrReadOnly) : true; }

namespace {

constexpr int kMaxUnlimitedBuffers = 1024;
constexpr int kPlannerBuffers = 8;

uint64_t AvailableMemory() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  uint64_t kb = 0;
  std::string unit;
  while (in >> name >> kb >> unit) {
    if (name == "MemAvailable:") return kb * 1024;
  }
  // Without a figure the result is huge, so the buffer limit alone decides.
  return UINT64_MAX / 2;
}

// How many buffers fit beyond the reserve, up to the limit.
int BufferBudget(uint32_t reserve) {
  int limit = kMaxUnlimitedBuffers;
  uint64_t keep = reserve;
  if (reserve >= kPlannerReserve) {
    // A reserve of exactly kPlannerReserve keeps back 0 bytes and asks for at most 8 buffers,
    // which is also the least StartStore accepts.
    keep = reserve - kPlannerReserve;
    limit = kPlannerBuffers;
  }
  const uint64_t avail = AvailableMemory();
  const uint64_t each = sizeof(PageBuffer) + 2 * sizeof(int);
  // Also keeps the unsigned subtraction below from wrapping.
  if (avail <= keep) return 0;
  return static_cast<int>(std::min<uint64_t>(limit, (avail - keep) / each));
}

}  // namespace
}  // namespace store

using namespace store;

namespace {
bool g_exit_step_queued = false;  // StoreExit waits in the exit chain
}  // namespace

void StoreInstall() {
  InstallCriticalHandler();
  if (!State().started) {
    State().open.clear();
    ResetStatus();
  }
  if (!g_exit_step_queued) {
    g_exit_step_queued = true;
    AddExitStep([] {
      // Cleared as the step runs, so a later StoreInstall can queue it again.
      g_exit_step_queued = false;
      StoreExit();
    });
  }
}

void StoreExit() {
  if (State().started) {
    StoreCloseAll();
    State().started = false;
    Cache().Clear();
  }
  RemoveCriticalHandler();
}

StoreStatus StartStore(uint32_t reserve) {
  ResetStatus();
  if (State().started) {
    Fail(kErrAlreadyStarted);
    return Result();
  }
  StoreInstall();
  State().open.clear();
  const int n = BufferBudget(reserve);
  if (n < kPlannerBuffers || !Cache().Allocate(n)) {
    Cache().Clear();
    Fail(kErrNoBuffers);
    return Result();
  }
  State().started = true;
  return Result();
}

StoreStatus StopStore() {
  ResetStatus();
  if (!ValidateStarted()) return Result();
  // StoreCloseAll releases the tables even when it reports a failure, so a second StopStore finds
  // none open and can finish.
  if (!StoreCloseAll().ok()) return Result();
  State().started = false;
  Cache().Clear();
  return Result();
}

int StoreBufferCount() { return State().started ? Cache().size() : 0; }

void StoreSetLockWait(int wait_ms) { State().lock_wait_ms = std::max(wait_ms, 0); }
int StoreLockWait() { return State().lock_wait_ms; }

}  // namespace calvora
