// Reads comma-separated values (RFC 4180): fields separated by ',', records
// by CRLF or LF; a field in double quotes may hold ',', line breaks and
// doubled quotes (""). Every record is kept with the line it begins on.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/input_fault.h"
#include "interchange/line_source.h"

namespace calvora::interchange {

struct CsvRow {
  size_t line = 0;
  std::vector<std::string> fields;
};

// At most this many records, each of at most kMaxCsvFields fields.
inline constexpr size_t kMaxCsvRows = 200000;
inline constexpr size_t kMaxCsvFields = 64;

// Blank lines are skipped. Returns false at the first fault (a quote inside
// an unquoted field, text after a closing quote, an unclosed quote, too
// many records or fields).
bool ReadCsv(std::string_view text, std::vector<CsvRow>& rows, std::vector<InputFault>& faults);

// The same, one record at a time, its lines taken from `lines` as they come.
class Chars;
class CsvRows {
 public:
  explicit CsvRows(LineSource& lines);
  ~CsvRows();
  // The next record; false at the end or at a fault (failed()).
  bool Next(CsvRow& row, std::vector<InputFault>& faults);
  bool failed() const { return failed_; }

 private:
  LineSource& lines_;
  std::unique_ptr<Chars> chars_;
  size_t line_ = 1, rows_ = 0;
  bool failed_ = false;
};

// A field as written: in quotes when it holds ',', '"', CR or LF.
std::string CsvField(std::string_view text);

}  // namespace calvora::interchange
