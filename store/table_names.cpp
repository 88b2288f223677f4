/*
 * Splits a table name into its data, index and save parts and builds a file name from a part and
 * an extension.
 */
#include "store/table_names.h"

namespace calvora::store {

NameParts SplitTableName(std::string_view name) {
  std::string clean;
  for (char c : name) {
    if (c != ' ') clean.push_back(c);
  }
  std::string parts[3];
  int n = 0;
  for (char c : clean) {
    if (c == ';') {
      // A third separator ends the scan, as parts has no fourth element to append to.
      if (++n == 3) break;
      continue;
    }
    parts[n].push_back(c);
  }
  NameParts out;
  out.data = parts[0];
  out.index = n >= 1 && !parts[1].empty() ? parts[1] : parts[0];
  out.save = n >= 2 && !parts[2].empty() ? parts[2] : parts[0];
  return out;
}

std::string FileNameFor(std::string_view part, std::string_view ext) {
  const size_t sep = part.find_last_of("\\/");
  const size_t dot = part.find_last_of('.');
  std::string out(part);
  // A dot before the last separator belongs to a directory, so "d/e.f/g" keeps it and gets the
  // extension appended.
  if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) {
    out.resize(dot);
  }
  out += '.';
  out += ext;
  return out;
}

}  // namespace calvora::store
