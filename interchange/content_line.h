// The content lines of a vCard text (RFC 6350 section 3.3, RFC 2426 and the
// older 2.1 form): lines folded by a CRLF (or LF) followed by a blank or a
// tab, each line
//   [group "."] name *(";" param ["=" value *("," value)]) ":" value
// with parameter values optionally in double quotes. Names and parameter
// names are taken in upper case; a 2.1 parameter without "=" (";WORK") is a
// TYPE. ENCODING=QUOTED-PRINTABLE values (soft line breaks "=" at the end of
// a line) are decoded, and CHARSET=ISO-8859-1 / WINDOWS-1252 / US-ASCII /
// UTF-8 values made UTF-8.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interchange/input_fault.h"
#include "interchange/line_source.h"

namespace calvora::interchange {

struct ContentLine {
  size_t line = 0;  // of its first physical line
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;  // NAME, value as written
  std::string value;                                        // decoded, still escaped

  // True when a parameter `name` has `value` among its comma-separated
  // values (compared without case).
  bool HasParam(std::string_view name, std::string_view value) const;
  // The first value of parameter `name`, "" if none.
  std::string Param(std::string_view name) const;
};

// At most this many lines are read from one text.
inline constexpr size_t kMaxContentLines = 1000000;

// Returns false at the first line that does not fit (in `faults`).
bool ReadContentLines(std::string_view utf8, std::vector<ContentLine>& out, std::vector<InputFault>& faults);
// The same, each line handed to `take` as it is read; `take` returns false
// to stop (the result is then false).
bool ReadContentLines(std::string_view utf8, const std::function<bool(ContentLine&&)>& take,
                      std::vector<InputFault>& faults);
// The same, the lines taken from `lines` as they come.
bool ReadContentLines(LineSource& lines, const std::function<bool(ContentLine&&)>& take,
                      std::vector<InputFault>& faults);

// A text value with its escapes undone ("\n" "\N" a line break, "\," "\;"
// "\\" the character; any other "\x" stays as it is).
std::string Unescape(std::string_view value);
// The same, appended to `out`.
void AppendUnescaped(std::string& out, std::string_view value);
// A structured value's components (split at unescaped ';'), each unescaped.
std::vector<std::string> Components(std::string_view value);
// The same into `parts` (its buffers used again).
void Components(std::string_view value, std::vector<std::string>& parts);
// A text escaped for a value or a component ('\\', ',', ';', line breaks).
std::string Escape(std::string_view text);
// A content line folded to lines of at most 75 octets, never inside a UTF-8
// sequence, each ended by CRLF.
std::string Fold(std::string_view line);

}  // namespace calvora::interchange
