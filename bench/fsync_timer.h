// Time spent inside fsync and fdatasync by the whole process. The benchmark
// program defines both functions itself (fsync_timer.cpp) and passes each
// call on to the C library's, timing it, so that a durable change can be
// split into time waiting for the disk and time spent elsewhere.
#pragma once
#include <cstdint>

namespace calvora::bench {

class FsyncTimer {
 public:
  struct Totals {
    uint64_t calls = 0;
    double seconds = 0;
    uint64_t journal_calls = 0;  // of files named *.DIA (the store's journals)
  };
  // Calls and time since the start of the process.
  static Totals Now();
};

}  // namespace calvora::bench
