// Every record of a table, for an export: read through key 1 in one table
// frame. A table that does not exist yet reads as empty (and is not made).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "records/table_frame.h"
#include "records/table_reader.h"

namespace calvora::interchange {

inline bool TableFilesExist(TableId id) {
  std::error_code ec;
  return std::filesystem::exists(std::string(TableName(id)) + ".DAT", ec);
}

// OUT: out (records appended).
template <class R>
StoreStatus ReadWholeTable(TableId id, std::vector<R>& out) {
  if (!TableFilesExist(id)) return {};
  TableFrame frame(id);
  if (!frame.ok()) return frame.status();
  StoreStatus s = ReadTable(frame.handle(), kKeyStamp, out);
  StoreStatus c = frame.Close();
  return s.ok() ? c : s;
}

}  // namespace calvora::interchange
