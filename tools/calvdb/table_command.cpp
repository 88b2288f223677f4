/*
 * Builds text for messages: the table names joined by spaces, and a number with its singular or
 * plural noun.
 */
#include "tools/calvdb/table_command.h"

namespace calvora {

std::string TableNames() {
  std::string s;
  for (TableId id : kAllTables) s += std::string(s.empty() ? "" : " ") + TableName(id);
  return s;
}

std::string Plural(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace calvora
