// Armed faults and per-kind call counters of the file layer's test hook.
// Invariants:
//   1. counters only grow between resets; each file-layer transfer bumps one.
//   2. an armed fault fires at most once: on the call whose count equals n.
#include "platform/file_faults.h"

#include <array>
#include <vector>

namespace calvora {
namespace {

struct ArmedFault {
  FileOp op;
  int n;
  FaultAction action;
};

struct FaultState {
  std::array<int, kFileOpCount> counts{};
  std::vector<ArmedFault> armed;
};

FaultState& State() {
  static FaultState state;
  return state;
}

void Arm(FileOp op, int n, FaultAction action) {
  if (n < 1) return;  // no call is number 0; arming it would never fire
  State().armed.push_back({op, n, action});
}

}  // namespace

void FaultReset() { State() = FaultState{}; }

void FaultFailNth(FileOp op, int n, int err) { Arm(op, n, {FaultKind::Fail, err, 0}); }

void FaultShortWriteNth(int n, uint32_t bytes) { Arm(FileOp::Write, n, {FaultKind::ShortWrite, 0, bytes}); }

void FaultCrashAtWrite(int n) { Arm(FileOp::Write, n, {FaultKind::Crash, 0, 0}); }

void FaultTornCrashAtWrite(int n, uint32_t bytes) { Arm(FileOp::Write, n, {FaultKind::TornCrash, 0, bytes}); }

int FaultCallCount(FileOp op) { return State().counts[static_cast<size_t>(op)]; }

FaultAction FaultNextCall(FileOp op) {
  FaultState& s = State();
  const int n = ++s.counts[static_cast<size_t>(op)];
  if (s.armed.empty()) return {};  // the common case: nothing armed
  for (const ArmedFault& f : s.armed) {
    if (f.op == op && f.n == n) return f.action;
  }
  return {};
}

}  // namespace calvora
