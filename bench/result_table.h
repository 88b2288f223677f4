// The one table the benchmark prints: a row per figure, ours beside the
// peer's, the ratio, the target and whether it is met.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace calvora::bench {

class ResultTable {
 public:
  enum class Met { None, Yes, No };
  struct Row {
    std::string measure;
    std::string ours;
    std::string peer;
    std::string ratio;
    std::string target;
    Met met = Met::None;
    std::string timing;  // how it was timed
  };

  void Add(Row row) { rows_.push_back(std::move(row)); }
  void Print(std::ostream& out) const;

  // Number formatting shared by the rows: `digits` after the point, with
  // thousands separated by a blank.
  static std::string Fixed(double v, int digits);
  static std::string Grouped(double v);

 private:
  std::vector<Row> rows_;
};

}  // namespace calvora::bench
