// Test helper shared by the store's and the data set's tests (header only,
// not in the library): a change cut at each of its writes in turn, by a
// crash (whole or torn, in a child process) or by a full disk (in process).
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_faults.h"

namespace calvora::testing {

// Runs `child` in a forked process; returns its exit code (-1 on a signal).
template <typename F>
int RunInChild(F child) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    child();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How a write is cut: the process ends before it, the process ends after
// `cut_bytes` of it, or it writes `cut_bytes` and reports a short count.
enum class WriteCut : uint8_t { Crash, TornCrash, DiskFull };

inline const char* WriteCutName(WriteCut cut) {
  switch (cut) {
    case WriteCut::Crash: return "write";
    case WriteCut::TornCrash: return "torn write";
    case WriteCut::DiskFull: return "short write";
  }
  return "?";
}

// Writes of `change` run once with no fault armed.
inline int CountWrites(const std::function<void()>& change) {
  FaultReset();
  change();
  const int writes = FaultCallCount(FileOp::Write);
  FaultReset();
  return writes;
}

// One cut write of a run: `where` names it for messages ("torn write 4").
struct CutPoint {
  WriteCut cut = WriteCut::Crash;
  int write = 0;
  std::string where;
};

struct CutRun {
  int writes = 0;  // the change's writes, 1..writes are cut in turn
  std::vector<WriteCut> cuts = {WriteCut::Crash, WriteCut::TornCrash};
  uint32_t cut_bytes = 3;
  std::function<void()> restore;   // puts the files back before each cut run
  std::function<void()> prepare;   // in the cut run, before its faults are armed
  std::function<void()> arm_also;  // further faults armed with the cut
  std::function<void()> change;
  std::function<void(const CutPoint&)> check;  // after each cut run, faults reset
};

// Cuts run.change at each write in turn with each of run.cuts and checks
// what is left. A crash must end the child with kFaultCrashExit.
inline void CutAtEveryWrite(const CutRun& run) {
  ASSERT_GT(run.writes, 0);
  for (const WriteCut cut : run.cuts) {
    for (int n = 1; n <= run.writes; ++n) {
      const CutPoint at{cut, n, std::string(WriteCutName(cut)) + " " + std::to_string(n)};
      if (run.restore) run.restore();
      const auto cut_run = [&] {
        if (run.prepare) run.prepare();
        FaultReset();
        if (run.arm_also) run.arm_also();
        if (cut == WriteCut::Crash) FaultCrashAtWrite(n);
        if (cut == WriteCut::TornCrash) FaultTornCrashAtWrite(n, run.cut_bytes);
        if (cut == WriteCut::DiskFull) FaultShortWriteNth(n, run.cut_bytes);
        run.change();
      };
      if (cut == WriteCut::DiskFull) {
        cut_run();
      } else {
        const int code = RunInChild([&] {
          cut_run();
          _exit(3);
        });
        FaultReset();
        ASSERT_EQ(code, kFaultCrashExit) << at.where;
      }
      FaultReset();
      run.check(at);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace calvora::testing
