/*
 * Reads text made of content lines (NAME;PARAM=x:value, as in iCalendar and vCard) and has the
 * helpers for writing them. ReadContentLines takes physical lines from a LineSource, has Unfold
 * join the folded ones and LineParser split the result, then undoes quoted-printable, brings the
 * value to UTF-8 and hands the line to `take`. The first fault ends the reading. Values arrive
 * with their backslash escapes still in place, for Unescape or Components to undo; Escape and Fold
 * do the reverse on the way out.
 */
#include "interchange/content_line.h"

#include <algorithm>

#include "interchange/line_source.h"
#include "interchange/planner_text.h"

namespace calvora::interchange {
namespace {

// ASCII letters alone are changed, so the bytes of UTF-8 sequences stay whole and the locale has
// no say.
void UpperInPlace(std::string& u) {
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string Upper(std::string_view s) {
  std::string u(s);
  UpperInPlace(u);
  return u;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Gives -1 for a character that is no hex digit; 0 is a valid digit, so callers test for >= 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "=41" becomes the byte 4 * 16 + 1 = 65, "A". An '=' without two hex digits behind it stays as
// text. The result is raw bytes in the value's charset, which is why ToUtf8 comes after this.
std::string DecodeQuotedPrintable(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '=' && i + 2 < v.size() && HexDigit(v[i + 1]) >= 0 && HexDigit(v[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(v[i + 1]) * 16 + HexDigit(v[i + 2]));
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

// A physical line without its line end.
std::string_view Bare(std::string_view l) {
  // '\n' has to go first, as the '\r' of a "\r\n" is last only then.
  if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return l;
}

// The content line that begins with `first` (just read from `lines`), its
// folds undone; the line after it is left unread. False when a physical
// line, or the unfolded line, is longer than the input limit (`physical`
// then tells whether it was the first line alone). OUT: blanks, the blank
// lines read after it.
bool Unfold(LineSource& lines, std::string_view first, std::string& logical, bool& physical, size_t& blanks) {
  physical = first.size() > InputLineLimit();
  if (physical) return false;
  // Copied before the next Next(), so `first` need not outlast it.
  logical.assign(first);
  std::string_view next;
  for (;;) {
    // Blank lines carry nothing: a fold after them still continues.
    blanks = 0;
    bool more = false;
    while ((more = lines.Next(next)) && Bare(next).empty()) ++blanks;
    // A source that failed ends up here too; ReadContentLines asks failed() after its loop.
    if (!more) return true;
    next = Bare(next);
    if (next[0] != ' ' && next[0] != '\t') {
      // The next content line is handed back, but the blank lines before it stay read. `blanks`
      // tells the caller how many there were.
      lines.Unread();
      return true;
    }
    if (logical.size() + next.size() - 1 > InputLineLimit()) return false;
    // The blank that marks the fold is dropped: "SUMM" and " ARY:x" give "SUMMARY:x", 4 + 6 - 1 =
    // 9 characters, the sum the limit above is tested with.
    logical.append(next.substr(1));
  }
}

// Splits one unfolded line from left to right; pos_ is the first character not yet used. It keeps
// a view, so the text must outlive the parser.
class LineParser {
 public:
  LineParser(std::string_view text, size_t line, std::vector<InputFault>& faults)
      : s_(text), line_(line), faults_(faults) {}

  bool Parse(ContentLine& out) {
    out.line = line_;
    size_t n = Name();
    // "item1.TEL:5" gives the name TEL; the group is dropped and not kept in `out`.
    if (n < s_.size() && s_[n] == '.') {  // a group
      pos_ = n + 1;
      n = Name();
    }
    if (n == pos_) return Fault("not a content line (NAME:value)");
    out.name.assign(s_.substr(pos_, n - pos_));
    UpperInPlace(out.name);
    pos_ = n;
    while (pos_ < s_.size() && s_[pos_] == ';') {
      ++pos_;
      if (!Param(out)) return false;
    }
    if (pos_ >= s_.size() || s_[pos_] != ':')
      return Fault("not a content line (NAME:value): no ':' after the name");
    // The first ':' outside a quoted parameter ends the name part, and later ones belong to the
    // value: "SUMMARY:At 10:30" gives "At 10:30".
    out.value.assign(s_.substr(pos_ + 1));
    return true;
  }

 private:
  // Looks ahead without moving pos_, so a result equal to pos_ means that there is no name.
  size_t Name() const {
    size_t n = pos_;
    while (n < s_.size() && IsNameChar(s_[n])) ++n;
    return n;
  }
  bool Fault(std::string text) {
    faults_.push_back({line_, std::move(text)});
    return false;
  }
  bool Param(ContentLine& out) {
    size_t n = Name();
    if (n == pos_) return Fault("a parameter needs a name");
    std::string name = Upper(s_.substr(pos_, n - pos_));
    pos_ = n;
    if (pos_ >= s_.size() || s_[pos_] != '=') {
      out.params.emplace_back("TYPE", name);  // 2.1: ";WORK"
      return true;
    }
    ++pos_;
    std::string value;
    // Quoted and bare pieces are joined without the quotes: "x;y"z gives x;yz. A ';' or ':' inside
    // quotes does not end the value.
    while (pos_ < s_.size() && s_[pos_] != ';' && s_[pos_] != ':') {
      if (s_[pos_] == '"') {
        size_t close = s_.find('"', pos_ + 1);
        if (close == std::string_view::npos) return Fault("a quoted parameter value is not closed");
        value += s_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
      } else {
        const size_t end = std::min(s_.find_first_of(";:\"", pos_), s_.size());
        value += s_.substr(pos_, end - pos_);
        pos_ = end;
      }
    }
    out.params.emplace_back(name, value);
    return true;
  }

  std::string_view s_;
  size_t pos_ = 0;
  size_t line_;
  std::vector<InputFault>& faults_;
};

// Makes a value UTF-8 from its CHARSET; false for a charset not known.
// A value not decoded is a piece of the input, UTF-8 already (the readers'
// inputs are); a decoded one is checked.
bool ToUtf8(ContentLine& l, bool decoded, std::vector<InputFault>& faults) {
  if (l.params.empty() && !decoded) return true;
  std::string charset = Upper(l.Param("CHARSET"));
  if (charset.empty() || charset == "UTF-8" || charset == "US-ASCII") {
    if (!decoded || FirstNonUtf8Line(l.value) == 0) return true;
    faults.push_back({l.line, "the value is not UTF-8"});
    return false;
  }
  if (charset == "ISO-8859-1" || charset == "LATIN1" || charset == "WINDOWS-1252") {
    l.value = Latin1ToUtf8(l.value);
    return true;
  }
  faults.push_back({l.line, "the character set " + charset + " is not one calvdb reads"});
  return false;
}

}  // namespace

// `want_name` is compared as it is, and parsed names are in capitals, so pass it so. Values match
// in either case, over all parameters of that name and all pieces of their comma lists: VOICE is
// found in TYPE=home,voice.
bool ContentLine::HasParam(std::string_view want_name, std::string_view want_value) const {
  const auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
      if (x != y) return false;
    }
    return true;
  };
  for (const auto& [n, v] : params) {
    if (n != want_name) continue;
    std::string_view all(v);
    size_t pos = 0;
    while (pos <= all.size()) {
      size_t comma = all.find(',', pos);
      if (comma == std::string_view::npos) comma = all.size();
      if (same(all.substr(pos, comma - pos), want_value)) return true;
      pos = comma + 1;
    }
  }
  return false;
}

// The first piece of the first parameter of that name. An absent parameter and an empty one both
// give an empty string.
std::string ContentLine::Param(std::string_view want) const {
  for (const auto& [n, v] : params) {
    if (n == want) return v.substr(0, v.find(','));
  }
  return {};
}

// When this returns false, `out` still holds the lines read before the fault.
bool ReadContentLines(std::string_view text, std::vector<ContentLine>& out, std::vector<InputFault>& faults) {
  return ReadContentLines(
      text,
      [&out](ContentLine&& l) {
        out.push_back(std::move(l));
        return true;
      },
      faults);
}

bool ReadContentLines(std::string_view text, const std::function<bool(ContentLine&&)>& take,
                      std::vector<InputFault>& faults) {
  TextLines lines(text);
  return ReadContentLines(lines, take, faults);
}

// False comes with a fault added, except when `take` returned false to stop the reading: then
// nothing is added here.
bool ReadContentLines(LineSource& lines, const std::function<bool(ContentLine&&)>& take,
                      std::vector<InputFault>& faults) {
  size_t count = 0;
  std::string_view raw;
  std::string logical;
  ContentLine l;
  while (lines.Next(raw)) {
    std::string_view first = Bare(raw);
    if (first.empty()) continue;
    // Taken before Unfold reads on, so a fault names the line where the content line begins.
    const size_t at = lines.number();
    if (first[0] == ' ' || first[0] == '\t') {
      faults.push_back({at, "a folded line continues nothing"});
      return false;
    }
    // Unfolded before the name is read: a fold may come anywhere.
    bool physical = false;
    size_t blanks = 0;
    if (!Unfold(lines, first, logical, physical, blanks)) {
      faults.push_back({at, LineTooLongText(physical ? "line" : "content line")});
      return false;
    }
    // Lets exactly kMaxContentLines through: with a limit of 3, the counts 0, 1 and 2 pass and the
    // fourth line stops the reading.
    if (count++ == kMaxContentLines) {
      faults.push_back({at, "more lines than calvdb reads in one file"});
      return false;
    }
    // `l` keeps its buffers from line to line (a taker may swap it with one
    // of its own).
    l.name.clear();
    // The parser appends to params, so leftovers would pass to the next line.
    l.params.clear();
    l.value.clear();
    if (!LineParser(logical, at, faults).Parse(l)) return false;
    const bool decoded = !l.params.empty() && l.HasParam("ENCODING", "QUOTED-PRINTABLE");
    if (decoded) {
      // Soft line breaks: a value ending in "=" goes on in the next lines
      // (the blank lines after it first).
      std::string_view more;
      // Joined before decoding, as a break may split a character: "caf=C3=" and "=A9" give
      // "caf=C3=A9". Blank lines that Unfold has read already count as the next lines, so they are
      // used up before Next() is called.
      while (!l.value.empty() && l.value.back() == '=' && (blanks > 0 || lines.Next(more))) {
        if (blanks > 0) {
          --blanks;
          more = {};
        }
        more = Bare(more);
        l.value.pop_back();
        // These lines did not pass through Unfold, so the limit is tested again as the value
        // grows.
        if (l.value.size() + more.size() > InputLineLimit()) {
          faults.push_back({at, LineTooLongText("content line")});
          return false;
        }
        l.value += more;
      }
      l.value = DecodeQuotedPrintable(l.value);
    }
    if (!ToUtf8(l, decoded, faults)) return false;
    if (!take(std::move(l))) return false;
  }
  // Next() ends the loop both at the end of the input and on a failure; this tells them apart.
  if (lines.failed()) {
    faults.push_back(lines.Failure());
    return false;
  }
  return true;
}

std::string Unescape(std::string_view v) {
  std::string out;
  AppendUnescaped(out, v);
  return out;
}

void AppendUnescaped(std::string& out, std::string_view v) {
  for (size_t i = 0; i < v.size(); ++i) {
    const size_t escape = std::min(v.find('\\', i), v.size());
    out.append(v.substr(i, escape - i));
    // Moves i to the backslash, or to the end if there is none. Either way, with no character left
    // to escape, the loop is done.
    if ((i = escape) + 1 >= v.size()) {
      if (i < v.size()) out += '\\';  // a lone backslash at the end
      break;
    }
    char next = v[++i];
    if (next == 'n' || next == 'N') {
      out += '\n';
    } else if (next == ',' || next == ';' || next == '\\' || next == ':') {
      out += next;
    } else {
      // An unknown escape such as "\x" keeps both characters.
      out += '\\';
      out += next;
    }
  }
}

std::vector<std::string> Components(std::string_view v) {
  std::vector<std::string> parts;
  Components(v, parts);
  return parts;
}

// Strings already in `parts` are used again for their buffers, and the resize at the end drops the
// surplus. "a;b\;c;" gives "a", "b;c" and an empty part; an empty value gives one empty part.
void Components(std::string_view v, std::vector<std::string>& parts) {
  size_t n = 0, start = 0;
  for (size_t i = 0; i <= v.size(); ++i) {
    if (i + 1 < v.size() && v[i] == '\\') {  // an escaped character, never the end
      ++i;
      continue;
    }
    if (i == v.size() || v[i] == ';') {
      if (n == parts.size()) parts.emplace_back();
      parts[n].clear();
      AppendUnescaped(parts[n++], v.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.resize(n);
}

// AppendUnescaped undoes this exactly. It also accepts an escaped ':', which is not written here.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Fold(std::string_view line) {
  std::string out;
  size_t width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // A UTF-8 sequence starts here: its length decides the break.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if ((c & 0xC0) == 0x80) len = 1;
    // The limit is 75 bytes without the line end, and the blank of a continuation counts as one:
    // 80 ASCII characters give a line of 75, then a blank and 5. A sequence that would pass the
    // limit moves whole to the next line.
    if (width + len > 75) {
      out += "\r\n ";
      width = 1;
    }
    // substr stops at the end of the line, so a sequence cut short there is copied as far as it
    // goes.
    out += line.substr(i, len);
    width += len;
    i += len - 1;
  }
  return out + "\r\n";
}

}  // namespace calvora::interchange
