// Google Benchmark's console output, with every repetition of every
// benchmark also kept as a sample of the figure named after the benchmark's
// function name (a failed run records its error instead).
#pragma once
#include <benchmark/benchmark.h>

#include <vector>

namespace calvora::bench {

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  CollectingReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
};

}  // namespace calvora::bench
