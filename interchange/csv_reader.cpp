/*
 * Turns the text of a line source into records with a character parser that looks one character
 * ahead. Chars fetches a line only when the one before is used up, and its lines must carry their
 * line ends, since CsvRows::Next finds the ends of records by them. The reader keeps the physical
 * line number and the count of records between calls, and the first fault stops it for good.
 * ReadCsv drives the same reader over a text in memory.
 */
#include "interchange/csv_reader.h"

namespace calvora::interchange {

// The characters of an input, its lines fetched as they are used up.
class Chars {
 public:
  explicit Chars(LineSource& lines) : lines_(lines) {}
  bool more() {
    // A loop, since an empty line would leave nothing to peek at. peek, take and skip index line_
    // unchecked, so more() must have returned true before them.
    while (i_ == line_.size()) {
      if (!lines_.Next(line_)) return false;
      i_ = 0;
    }
    return true;
  }
  char peek() const { return line_[i_]; }
  char take() { return line_[i_++]; }
  void skip() { ++i_; }

 private:
  LineSource& lines_;
  std::string_view line_;
  size_t i_ = 0;
};

bool CsvRows::Next(CsvRow& row, std::vector<InputFault>& faults) {
  Chars& text = *chars_;
  const auto fault = [&](size_t at, std::string what) {
    // An input that could not be read whole is told as such.
    faults.push_back(lines_.failed() ? lines_.Failure() : InputFault{at, std::move(what)});
    failed_ = true;
    return false;
  };
  // After a fault the position is in mid-record, so later calls neither read on nor add a second
  // fault.
  if (failed_) return false;
  while (text.more()) {
    row.line = line_;
    row.fields.clear();
    std::string field;
    bool end_of_row = false;
    while (!end_of_row) {
      field.clear();
      if (text.more() && text.peek() == '"') {
        text.skip();
        for (;;) {
          if (!text.more()) return fault(row.line, "a quoted field is never closed");
          char c = text.take();
          if (c == '"') {
            // A quote directly after a quote is one quote of the text: "a""b" in quotes gives a"b.
            // Any other character after it means that the field has closed.
            if (text.more() && text.peek() == '"') {
              field += '"';
              text.skip();
              continue;
            }
            break;
          }
          if (c == '\n') ++line_;
          // Tested before the append, so a field of exactly the limit passes and one more byte is
          // the fault.
          if (field.size() == InputLineLimit()) return fault(row.line, LineTooLongText("field"));
          field += c;
        }
        if (text.more() && text.peek() != ',' && text.peek() != '\n' && text.peek() != '\r') {
          return fault(line_, "text after the closing quote of a field");
        }
      } else {
        while (text.more() && text.peek() != ',' && text.peek() != '\n' && text.peek() != '\r') {
          if (text.peek() == '"') return fault(line_, "a quote inside a field not in quotes");
          if (field.size() == InputLineLimit()) return fault(line_, LineTooLongText("field"));
          field += text.take();
        }
      }
      if (row.fields.size() == kMaxCsvFields) return fault(row.line, "too many fields");
      row.fields.push_back(field);
      if (text.more() && text.peek() == ',') {
        text.skip();
        continue;
      }
      if (text.more() && text.peek() == '\r') text.skip();
      if (text.more() && text.peek() == '\n') text.skip();
      ++line_;
      end_of_row = true;
    }
    // A line ",," has three empty fields and is kept. Skipping comes before the count, so blank
    // lines do not use up kMaxCsvRows.
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // a blank line
    if (rows_ == kMaxCsvRows) return fault(row.line, "more records than calvdb reads");
    ++rows_;
    return true;
  }
  if (lines_.failed()) return fault(0, "");
  return false;
}

CsvRows::CsvRows(LineSource& lines) : lines_(lines), chars_(std::make_unique<Chars>(lines)) {}
// Defined here because Chars is incomplete in the header and unique_ptr needs the whole type to
// delete it.
CsvRows::~CsvRows() = default;

bool ReadCsv(std::string_view text, std::vector<CsvRow>& rows, std::vector<InputFault>& faults) {
  TextLines lines(text);
  CsvRows reader(lines);
  CsvRow row;
  while (reader.Next(row, faults)) rows.push_back(std::move(row));
  return !reader.failed();
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace calvora::interchange
