#include "interchange/csv_reader.h"

namespace calvora::interchange {

bool ReadCsv(std::string_view text, std::vector<CsvRow>& rows, std::vector<InputFault>& faults) {
  size_t line = 1, i = 0;
  const auto fault = [&](size_t at, std::string what) {
    faults.push_back({at, std::move(what)});
    return false;
  };
  while (i < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool end_of_row = false;
    while (!end_of_row) {
      field.clear();
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i == text.size()) return fault(row.line, "a quoted field is never closed");
          char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          if (c == '\n') ++line;
          if (field.size() == InputLineLimit()) return fault(row.line, LineTooLongText("field"));
          field += c;
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          return fault(line, "text after the closing quote of a field");
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          if (text[i] == '"') return fault(line, "a quote inside a field not in quotes");
          if (field.size() == InputLineLimit()) return fault(line, LineTooLongText("field"));
          field += text[i++];
        }
      }
      if (row.fields.size() == kMaxCsvFields) return fault(row.line, "too many fields");
      row.fields.push_back(field);
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      end_of_row = true;
    }
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // a blank line
    if (rows.size() == kMaxCsvRows) return fault(row.line, "more records than calvdb reads");
    rows.push_back(std::move(row));
  }
  return true;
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
