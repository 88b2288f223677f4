// The measured figures of one run, by name: each repetition of a
// measurement is a sample (its real time, iterations and counters), and a
// figure is the median over its samples.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace calvora::bench {

struct Sample {
  double seconds = 0;  // real time of the timed part
  double iterations = 0;
  std::map<std::string, double> counters;
};

struct Figure {
  std::vector<Sample> samples;
  std::string error;  // the first failure; the figure is then not usable

  bool ok() const { return error.empty() && !samples.empty(); }
  // Median over the samples of f(sample); 0 without samples.
  double Median(const std::function<double(const Sample&)>& f) const;
  // Counter `name` of a sample, 0 when absent.
  static double Counter(const Sample& s, const std::string& name);
  // Median rate per second of counter `name`, or of iterations when empty.
  double Rate(const std::string& name = "") const;
  double SecondsPerIteration() const;
  double PerIteration(const std::string& name) const;
};

// Every figure of the run, by name.
std::map<std::string, Figure>& Figures();

}  // namespace calvora::bench
