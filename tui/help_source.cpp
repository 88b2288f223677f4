/*
 * Compiles help source text into the bytes of a help file and a C++ header of context constants.
 * Compiler::run() passes each line to line(), which hands directives on and adds text to the
 * current topic. References keep their target's name until the source ends, since they may point
 * forward; then build_index() adds a topic that links to the others, and resolve() turns names
 * into numbers and fills the writer, in that order. Errors are collected while compiling goes on,
 * and a result that is not ok carries neither file nor header.
 */
#include "tui/help_source.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "platform/cp437.h"
#include "tui/help_file.h"

namespace calvora::tui {
namespace {

// The highest context, far from the automatic numbers, which count up from 1.
constexpr uint16_t kDefaultIndexContext = 65535;
constexpr size_t kMaxErrors = 50;

// A reference whose target is still a name. The line is kept because an unknown name is reported
// only after the whole source has been read.
struct PendingRef {
  size_t paragraph;
  size_t offset;
  size_t length;
  std::string target;
  int line;
};

struct SourceTopic {
  std::vector<std::pair<std::string, uint16_t>> names;
  HelpTopic topic;
  std::vector<PendingRef> refs;
  int line = 0;
};

// Holds the state of one compilation; nothing resets it, so each source needs a new object.
class Compiler {
 public:
  explicit Compiler(std::string_view name) : name_(name) {}
  HelpCompileResult run(std::string_view source);

 private:
  void line(std::string_view text);
  void directive(std::string_view text);
  bool names(std::string_view list, std::vector<std::pair<std::string, uint16_t>>* out);
  void text_line(std::string_view text, bool fixed);
  void end_paragraph();
  bool append_with_refs(std::string_view text);
  void finish_topic();
  void build_index();
  void resolve(HelpFile::Writer& w);
  // Reports at line_, so the stages after reading set line_ back to the place they mean. Errors
  // past the limit are dropped, but the list stays nonempty, which is what later tests look at.
  void fail(const std::string& what) {
    if (errors_.size() < kMaxErrors) {
      errors_.push_back(std::string(name_) + ":" + std::to_string(line_) + ": " + what);
    }
  }

  std::string_view name_;
  int line_ = 0;
  // Wider than a context so that 65536, the value after 65535, meets the range test in names()
  // instead of wrapping to 0.
  long next_number_ = 1;
  std::vector<SourceTopic> topics_;
  std::map<std::string, uint16_t> by_name_;
  std::map<uint16_t, std::string> by_number_;
  // Empty before the first .topic and also after a .topic whose names were refused.
  std::optional<SourceTopic> cur_;
  bool open_paragraph_ = false;
  std::string index_name_ = "Index";
  uint16_t index_number_ = kDefaultIndexContext;
  std::string index_title_ = "Index";
  int index_line_ = 0;
  std::vector<std::string> errors_;
};

// The cast matters because isalnum is undefined for negative char values.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

HelpCompileResult Compiler::run(std::string_view source) {
  size_t start = 0;
  // With <= a final newline yields one more empty line; the paragraph it adds is removed by
  // finish_topic().
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view l = source.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    ++line_;
    line(l);
    start = end + 1;
  }
  finish_topic();
  if (topics_.empty() && errors_.empty()) fail("no topics");
  build_index();
  HelpFile::Writer w;
  w.setIndexContext(index_number_);
  resolve(w);
  HelpCompileResult r;
  r.errors = errors_;
  if (!r.ok()) return r;
  r.file = w.bytes();
  r.header = "// Help contexts, made by the help compiler from " + std::string(name_) +
             ".\n#pragma once\n#include <cstdint>\n\nnamespace calvora {\n\n";
  for (const auto& [number, n] : by_number_) {
    r.header += "inline constexpr uint16_t hc" + n + " = " + std::to_string(number) + ";\n";
  }
  r.header += "\n}  // namespace calvora\n";
  return r;
}

void Compiler::line(std::string_view text) {
  if (!text.empty() && text.front() == ';') return;
  if (!text.empty() && text.front() == '.') {
    directive(text);
    return;
  }
  if (!cur_) {
    if (!Trim(text).empty()) fail("text before the first .topic");
    return;
  }
  // Converted before anything is measured, so lengths and reference offsets count CP437 bytes, as
  // the file does.
  std::string cp = utf8ToCp437(text);
  if (Trim(cp).empty()) {
    end_paragraph();
    // Each blank line is kept as an empty paragraph, so it shows as an empty line in the layout.
    cur_->topic.paragraphs.push_back({"", false});
  } else {
    text_line(cp, cp.front() == ' ' || cp.front() == '\t');
  }
}

void Compiler::directive(std::string_view text) {
  size_t sp = text.find_first_of(" \t");
  std::string_view word = text.substr(0, sp);
  std::string_view rest = sp == std::string_view::npos ? "" : Trim(text.substr(sp));
  if (word == ".topic") {
    finish_topic();
    SourceTopic t;
    t.line = line_;
    if (!names(rest, &t.names)) return;
    t.topic.title = t.names.front().first;
    cur_ = std::move(t);
  } else if (word == ".title") {
    if (!cur_) return fail(".title outside a topic");
    cur_->topic.title = utf8ToCp437(rest).substr(0, 255);
  } else if (word == ".index") {
    // The leading run of name characters and '=' is the name, the rest the title: ".index
    // Contents=900 All topics" gives Contents, 900 and "All topics". A title alone would lose its
    // first word to the name.
    size_t end = 0;
    while (end < rest.size() && (IsNameChar(rest[end]) || rest[end] == '=')) ++end;
    std::vector<std::pair<std::string, uint16_t>> n;
    long saved = next_number_;
    // Makes an index name without a number get 65535; the saved value then returns, so .index does
    // not disturb the numbering of topics.
    next_number_ = kDefaultIndexContext;
    bool named = end > 0 && names(rest.substr(0, end), &n);
    next_number_ = saved;
    if (end > 0 && !named) return;
    if (named) {
      index_name_ = n.front().first;
      index_number_ = n.front().second;
      // names() has just registered the index like a topic. It is taken out again so that
      // build_index() can test it against all topics, including later ones.
      by_name_.erase(index_name_);
      by_number_.erase(index_number_);
    }
    std::string_view title = Trim(rest.substr(end));
    if (!title.empty()) index_title_ = utf8ToCp437(title).substr(0, 255);
    index_line_ = line_;
  } else {
    fail("unknown directive " + std::string(word));
  }
}

// Reads a list such as "A, B=12, C", which gives 1, 12 and 13 when the count stands at 1: an
// explicit number moves the count on for what follows, later topics included. A comma at the end
// is an error, as a name must follow.
bool Compiler::names(std::string_view list, std::vector<std::pair<std::string, uint16_t>>* out) {
  size_t i = 0;
  while (true) {
    while (i < list.size() && list[i] == ' ') ++i;
    size_t s = i;
    while (i < list.size() && IsNameChar(list[i])) ++i;
    std::string name(list.substr(s, i - s));
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
      fail("a topic name is expected");
      return false;
    }
    long number = next_number_;
    if (i < list.size() && list[i] == '=') {
      size_t d = ++i;
      while (i < list.size() && std::isdigit(static_cast<unsigned char>(list[i]))) ++i;
      // More than 5 digits become -1, which the range test refuses, so std::stol does not see a
      // number too large for it.
      number = (i == d || i - d > 5) ? -1 : std::stol(std::string(list.substr(d, i - d)));
    }
    if (number < 0 || number > 65535) {
      fail("context number of " + name + " is not 0 to 65535");
      return false;
    }
    if (by_name_.count(name)) return fail("topic " + name + " defined twice"), false;
    if (by_number_.count(static_cast<uint16_t>(number))) {
      fail("context " + std::to_string(number) + " of " + name + " is taken by " +
           by_number_[static_cast<uint16_t>(number)]);
      return false;
    }
    by_name_[name] = static_cast<uint16_t>(number);
    by_number_[static_cast<uint16_t>(number)] = name;
    out->push_back({name, static_cast<uint16_t>(number)});
    next_number_ = number + 1;
    while (i < list.size() && list[i] == ' ') ++i;
    if (i == list.size()) return true;
    if (list[i] != ',') {
      fail("unexpected '" + std::string(1, list[i]) + "' in .topic");
      return false;
    }
    ++i;
  }
}

void Compiler::end_paragraph() { open_paragraph_ = false; }

void Compiler::text_line(std::string_view text, bool fixed) {
  auto& paras = cur_->topic.paragraphs;
  // A fixed line is a paragraph of its own and closes the one before; running lines are joined by
  // one blank.
  if (fixed || !open_paragraph_) {
    paras.push_back({"", !fixed});
  } else {
    paras.back().text += ' ';
  }
  open_paragraph_ = !fixed;
  append_with_refs(fixed ? text : Trim(text));
  if (paras.back().text.size() > 65535) fail("paragraph longer than 65535 characters");
}

// Adds text to the last paragraph and notes its references. "{Save:FileSave}" shows "Save" and
// links to FileSave; without a colon the text is also the target. The last colon divides, so the
// shown text may contain others. An error ends the line there, keeping what was added.
bool Compiler::append_with_refs(std::string_view text) {
  std::string& out = cur_->topic.paragraphs.back().text;
  size_t para = cur_->topic.paragraphs.size() - 1;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '}') return fail("'}' without '{'"), false;
    if (c != '{') {
      out += c;
      continue;
    }
    size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) return fail("'{' without '}' on its line"), false;
    std::string_view inner = text.substr(i + 1, close - i - 1);
    size_t colon = inner.rfind(':');
    std::string_view shown = colon == std::string_view::npos ? inner : inner.substr(0, colon);
    std::string_view target = colon == std::string_view::npos ? inner : inner.substr(colon + 1);
    if (shown.empty() || shown.size() > 255)
      return fail("cross reference text must be 1 to 255 characters"), false;
    // out.size() is the offset of the shown text only because it is read before that text is
    // appended.
    cur_->refs.push_back({para, out.size(), shown.size(), std::string(Trim(target)), line_});
    out += shown;
    i = close;
  }
  return true;
}

// Drops the empty paragraphs that blank lines leave at a topic's end. No reference is lost with
// them, since a reference's text is at least one character long.
void Compiler::finish_topic() {
  if (!cur_) return;
  auto& paras = cur_->topic.paragraphs;
  while (!paras.empty() && paras.back().text.empty()) paras.pop_back();
  topics_.push_back(std::move(*cur_));
  // Moving from the optional leaves it engaged, so it has to be reset for the test above to work.
  cur_.reset();
  open_paragraph_ = false;
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void Compiler::build_index() {
  if (by_name_.count(index_name_) || by_number_.count(index_number_)) {
    line_ = index_line_;
    fail("the index topic " + index_name_ + "=" + std::to_string(index_number_) + " clashes with a topic");
    return;
  }
  // Pointers into topics_ hold only until it grows, so the index topic is appended after the last
  // use of them.
  std::vector<const SourceTopic*> order;
  for (const auto& t : topics_) order.push_back(&t);
  // Stable, so topics with equal titles keep their source order.
  std::stable_sort(order.begin(), order.end(), [](const SourceTopic* a, const SourceTopic* b) {
    return Lower(a->topic.title) < Lower(b->topic.title);
  });
  SourceTopic index;
  index.names.push_back({index_name_, index_number_});
  index.topic.title = index_title_;
  for (const SourceTopic* t : order) {
    std::string shown = t->topic.title.empty() ? t->names.front().first : t->topic.title;
    // Paragraph number and text agree because the size is read before the push_back below; offset
    // 2 skips the two leading blanks.
    index.refs.push_back({index.topic.paragraphs.size(), 2, shown.size(), t->names.front().first, 0});
    index.topic.paragraphs.push_back({"  " + shown, false});
  }
  by_name_[index_name_] = index_number_;
  by_number_[index_number_] = index_name_;
  topics_.push_back(std::move(index));
}

// Runs after build_index() so that references to the index topic resolve as well. Once there is an
// error nothing more is added to the writer, but the loop goes on to report other unknown names.
void Compiler::resolve(HelpFile::Writer& w) {
  for (auto& t : topics_) {
    for (const auto& r : t.refs) {
      auto it = by_name_.find(r.target);
      if (it == by_name_.end()) {
        line_ = r.line;
        fail("cross reference to unknown topic " + r.target);
        continue;
      }
      // The casts lose nothing in a file that gets written: text_line() reports paragraphs over
      // 65535 characters, and add() refuses topics with more than 4096 paragraphs.
      t.topic.refs.push_back({static_cast<uint16_t>(r.paragraph), static_cast<uint16_t>(r.offset),
                              static_cast<uint8_t>(r.length), it->second});
    }
    std::vector<uint16_t> contexts;
    for (const auto& n : t.names) contexts.push_back(n.second);
    if (errors_.empty() && !w.add(contexts, t.topic)) {
      line_ = t.line;
      fail("topic cannot be stored (too many paragraphs or cross references)");
    }
  }
}

}  // namespace

HelpCompileResult CompileHelp(std::string_view source, std::string_view source_name) {
  return Compiler(source_name).run(source);
}

}  // namespace calvora::tui
