/*
 * Prints the runs as the console reporter does, then keeps each plain repetition as a sample in
 * the shared figure map.
 */
#include "bench/collecting_reporter.h"

#include <unistd.h>

#include "bench/figure.h"

namespace calvora::bench {

CollectingReporter::CollectingReporter()
    : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& r : runs) {
    // Aggregate runs such as the mean would otherwise count as extra samples.
    if (r.run_type != Run::RT_Iteration) continue;
    Figure& f = Figures()[r.run_name.function_name];
    if (r.error_occurred) {
      f.error = r.error_message;
      continue;
    }
    // The time is the total over all iterations, not per iteration.
    Sample s{r.real_accumulated_time, static_cast<double>(r.iterations), {}};
    for (const auto& [name, c] : r.counters) s.counters[name] = c.value;
    f.samples.push_back(std::move(s));
  }
}

}  // namespace calvora::bench
