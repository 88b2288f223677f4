/*
 * Reduces a figure's samples to one number: a rate or per-iteration value is worked out for each
 * sample first, and the median is taken of those.
 */
#include "bench/figure.h"

#include <algorithm>

namespace calvora::bench {

double Figure::Median(const std::function<double(const Sample&)>& f) const {
  std::vector<double> v;
  for (const Sample& s : samples) v.push_back(f(s));
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t mid = v.size() / 2;
  // Samples 1, 2, 4, 9 give mid 2 and (2 + 4) / 2 = 3; samples 1, 2, 9 give mid 1 and the result
  // 2.
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

double Figure::Counter(const Sample& s, const std::string& name) {
  auto it = s.counters.find(name);
  return it == s.counters.end() ? 0 : it->second;
}

double Figure::Rate(const std::string& name) const {
  return Median(
      [&](const Sample& s) { return (name.empty() ? s.iterations : Counter(s, name)) / s.seconds; });
}

double Figure::SecondsPerIteration() const {
  return Median([](const Sample& s) { return s.seconds / s.iterations; });
}

double Figure::PerIteration(const std::string& name) const {
  return Median([&](const Sample& s) { return Counter(s, name) / s.iterations; });
}

std::map<std::string, Figure>& Figures() {
  // Built on first use; map nodes stay put, so a Figure& survives later insertions.
  static std::map<std::string, Figure> figures;
  return figures;
}

}  // namespace calvora::bench
