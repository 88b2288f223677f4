// Test hook below the file layer: makes the Nth call of a kind fail with an
// errno, write fewer bytes than asked, or end the process as a crash would.
// Counters count calls since the last FaultReset(); every underlying transfer
// (each piece of a write-at or zero fill) is one call. Not thread-safe: the
// store is single-threaded and so are the tests that arm faults.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calvora {

enum class FileOp : uint8_t {
  Create,
  Open,
  Close,
  Delete,
  Rename,
  Seek,
  Size,
  Read,
  Write,
  Commit,
  Truncate,
};

// No faults armed, counters 0.
void FaultReset();
// The nth call of op (1-based) fails with errno err, doing nothing.
void FaultFailNth(FileOp op, int n, int err);
// The nth write transfers only `bytes`, then reports success with done < count.
void FaultShortWriteNth(int n, uint32_t bytes);
// The nth write ends the process (_exit(kFaultCrashExit)) before writing.
void FaultCrashAtWrite(int n);
// The nth write writes `bytes` of its data, then ends the process.
void FaultTornCrashAtWrite(int n, uint32_t bytes);
// Calls of op seen since the last reset.
int FaultCallCount(FileOp op);

inline constexpr int kFaultCrashExit = 86;

// For the file layer only: counts one call of `op` and says what the armed
// faults make of it.
inline constexpr size_t kFileOpCount = 11;
static_assert(static_cast<size_t>(FileOp::Truncate) + 1 == kFileOpCount);
enum class FaultKind : uint8_t { None, Fail, ShortWrite, Crash, TornCrash };
struct FaultAction {
  FaultKind kind = FaultKind::None;
  int err = 0;         // Fail: the errno the call reports
  uint32_t bytes = 0;  // ShortWrite, TornCrash: bytes actually written
};
FaultAction FaultNextCall(FileOp op);

}  // namespace calvora
