/*
 * Formats numbers as text and prints the collected rows in aligned columns. Print goes over the
 * rows twice, first to find the widest cell of each column and then to write them, because the
 * padding depends on all the cells. Widths are counted in bytes.
 */
#include "bench/result_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace calvora::bench {

namespace {

std::string MetText(ResultTable::Met m) {
  switch (m) {
    case ResultTable::Met::Yes: return "yes";
    case ResultTable::Met::No: return "NO";
    case ResultTable::Met::None: break;
  }
  return "";
}

}  // namespace

std::string ResultTable::Fixed(double v, int digits) {
  // A division by zero in a rate or ratio arrives here as infinity or NaN.
  if (!std::isfinite(v)) return "n/a";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string ResultTable::Grouped(double v) {
  if (!std::isfinite(v)) return "n/a";
  std::string digits = Fixed(std::round(v), 0);
  std::string out;
  // Keeps a blank from following the minus sign: in "-123456" six digits remain at i = 1, but i is
  // not above lead, so the result is "-123 456".
  const size_t lead = digits[0] == '-' ? 1 : 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > lead && (digits.size() - i) % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}

void ResultTable::Print(std::ostream& out) const {
  const std::array<std::string, 7> head = {"measure", "ours", "peer (SQLite)", "ratio",
                                           "target",  "met",  "timing"};
  std::array<size_t, 7> width{};
  for (size_t c = 0; c < head.size(); ++c) width[c] = head[c].size();
  for (const Row& r : rows_) {
    const std::array<std::string, 7> cells = {r.measure, r.ours,         r.peer,  r.ratio,
                                              r.target,  MetText(r.met), r.timing};
    for (size_t c = 0; c < cells.size(); ++c) width[c] = std::max(width[c], cells[c].size());
  }
  auto line = [&](const std::array<std::string, 7>& cells) {
    for (size_t c = 0; c < cells.size(); ++c) {
      const std::string& s = cells[c];
      // The widths were taken from these same cells, so the unsigned difference cannot wrap; a
      // cell left out of that pass could break this.
      const std::string pad(width[c] - s.size(), ' ');
      // Numbers right-aligned, words left-aligned.
      const bool right = c >= 1 && c <= 3;
      out << (c ? " | " : "") << (right ? pad + s : s + (c + 1 < cells.size() ? pad : ""));
    }
    out << '\n';
  };
  line(head);
  size_t total = 0;
  for (size_t w : width) total += w;
  // Seven columns have six separators of three characters, so the rule is 18 longer than the
  // summed widths.
  out << std::string(total + 3 * (width.size() - 1), '-') << '\n';
  for (const Row& r : rows_) {
    line({r.measure, r.ours, r.peer, r.ratio, r.target, MetText(r.met), r.timing});
  }
}

}  // namespace calvora::bench
