/*
 * Turns the text of the configuration file into one value per entry of the key table, and answers
 * typed questions about those values. Read() loads the file and hands it to Parse(), which feeds
 * it line by line to ReadLine() and ReadKeyLine(). Unknown names only add a message, while a
 * malformed line goes through Ignore(), which drops everything read so far and ends the parse.
 * Values are checked before they are stored, so the typed getters can simply parse the text again.
 * UserConfig() keeps one result for the whole process.
 */
#include "config/config_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace calvora {
namespace {

constexpr std::string_view kBlanks = " \t";

// Returns a view into the same characters, so the result lives no longer than the text behind it.
// A text of blanks alone gives an empty view.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Changes only ASCII letters, whatever the locale; the bytes of other UTF-8 characters pass
// through.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Shows a text from the file in a message: quoted, bytes outside printable
// ASCII as \xNN, cut to 60 characters.
std::string Shown(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size() && i < 60; ++i) {
    // Unsigned, so that c >> 4 stays within 0 to 15 as an index for bytes of 0x80 and up. A quote
    // comes out as \x22, which keeps the closing quote unambiguous.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (s.size() > 60) out += "...";
  return out + "\"";
}

std::optional<bool> ParseYesNo(std::string_view v) {
  const std::string s = Lower(v);
  if (s == "yes" || s == "true" || s == "on" || s == "1") return true;
  if (s == "no" || s == "false" || s == "off" || s == "0") return false;
  return std::nullopt;
}

// Takes digits only, so a sign or an inner blank is refused. The limit of 6 characters keeps n at
// 999999 or less, which cannot overflow an int; leading zeros count towards it.
std::optional<int> ParseWhole(std::string_view v) {
  if (v.empty() || v.size() > 6) return std::nullopt;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// An empty HOME counts as unset. The result is "" when the password file cannot be opened or has
// no entry for the user.
std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  // Without HOME: the user's entry in /etc/passwd, read as a file (the
  // planner is linked statically, and the name service's lookups would need
  // the shared libraries of the C library it was built with at run time).
  std::string dir;
  if (FILE* f = std::fopen("/etc/passwd", "re")) {
    const uid_t me = ::getuid();
    while (const passwd* pw = ::fgetpwent(f)) {
      if (pw->pw_uid == me) {
        dir = pw->pw_dir != nullptr ? pw->pw_dir : "";
        break;
      }
    }
    std::fclose(f);
  }
  return dir;
}

// The single slot behind both UserConfig() functions; it stays empty until the one with a warnings
// stream has run.
std::optional<ConfigFile>& UserFile() {
  static std::optional<ConfigFile> file;
  return file;
}

// Reads all of `fd` into `text`. Returns why it failed, or "".
std::string ReadWhole(int fd, std::string& text) {
  struct stat st {};
  // Opening a directory for reading succeeds, so the kind of file has to be checked here to give a
  // clear message.
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) return "is not a regular file";
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal can interrupt the read before any byte arrives; that is no error and the read is
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    if (n == 0) return "";
    text.append(buf, static_cast<size_t>(n));
    // Checked after each piece, so an oversized file is given up at most one buffer past the limit
    // instead of being loaded whole.
    if (text.size() > ConfigFile::kMaxFileBytes) {
      return "is larger than " + std::to_string(ConfigFile::kMaxFileBytes) + " bytes";
    }
  }
}

}  // namespace

// Leaves why untouched when the value fits. A directory takes any text, even an empty one, and is
// not looked up on disk.
bool ConfigValueFits(const ConfigKey& key, std::string_view value, std::string& why) {
  switch (key.kind) {
    case ConfigKind::YesNo:
      if (ParseYesNo(value)) return true;
      why = "not yes or no";
      return false;
    case ConfigKind::Minutes: {
      const std::optional<int> n = ParseWhole(value);
      if (n && *n >= key.min && *n <= key.max) return true;
      why = "not a whole number of minutes from " + std::to_string(key.min) + " to " +
            std::to_string(key.max);
      return false;
    }
    case ConfigKind::Directory: return true;
  }
  return false;
}

ConfigFile::ConfigFile() {
  for (const ConfigKey& key : ConfigKeys()) values_.push_back({std::string(key.default_value), 0});
}

std::string ConfigFile::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored.
  std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : HomeDirectory() + "/.config";
  return base + "/calvora/calvora.conf";
}

ConfigFile ConfigFile::Read(const std::string& path) {
  ConfigFile file;
  file.path_ = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means that a part of the path is a plain file, so the configuration file cannot
    // exist there either. The state stays Absent and no message is left.
    if (errno == ENOENT || errno == ENOTDIR) return file;  // no file: the defaults
    file.Ignore(0, std::string("cannot be read (") + std::strerror(errno) + ")");
    return file;
  }
  std::string text;
  const std::string why = ReadWhole(fd, text);
  ::close(fd);
  if (!why.empty()) {
    file.Ignore(0, why);
    return file;
  }
  return Parse(text, path);
}

ConfigFile ConfigFile::Parse(std::string_view text, const std::string& path) {
  ConfigFile file;
  file.path_ = path;
  // Set before the first line, so an empty file counts as read; Ignore() may still replace it.
  file.state_ = State::Read;
  std::string section;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    // Without a newline, end is npos and substr takes the rest, so a last line needs no line end.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!file.ReadLine(line, number, section)) return file;
  }
  return file;
}

// One line; false when it made the file ignored.
bool ConfigFile::ReadLine(std::string_view line, int number, std::string& section) {
  // Length and NUL are tested on the raw line, so blanks and comments count too.
  if (line.size() > kMaxLineBytes) {
    Ignore(number, "is longer than " + std::to_string(kMaxLineBytes) + " bytes");
    return false;
  }
  if (line.find('\0') != std::string_view::npos) {
    Ignore(number, "holds a NUL byte");
    return false;
  }
  const std::string_view t = Trim(line);
  if (t.empty() || t[0] == '#' || t[0] == ';') return true;
  if (t[0] == '[') {
    const std::string_view name = t.size() >= 2 && t.back() == ']' ? Trim(t.substr(1, t.size() - 2))
                                                                    : std::string_view();
    if (name.empty() || name.find_first_of("[]=") != std::string_view::npos) {
      Ignore(number, Shown(t) + " is not a [section] line");
      return false;
    }
    // Kept by the caller for the lines that follow, also when the section is unknown, so that
    // ReadKeyLine() can skip its keys.
    section = Lower(name);
    if (!IsConfigSection(section)) {
      messages_.push_back(path_ + ": line " + std::to_string(number) + ": unknown section [" +
                          section + "], its keys are ignored");
    }
    return true;
  }
  return ReadKeyLine(t, number, section);
}

bool ConfigFile::ReadKeyLine(std::string_view t, int number, const std::string& section) {
  // Splits at the first '=', so the value itself may contain more of them. A line without any gets
  // an empty name and fails the next test.
  const size_t eq = t.find('=');
  const std::string_view name = eq == std::string_view::npos ? std::string_view() : Trim(t.substr(0, eq));
  if (name.empty() || name.find_first_of(kBlanks) != std::string_view::npos) {
    Ignore(number, Shown(t) + " is not a key = value line");
    return false;
  }
  if (section.empty()) {
    Ignore(number, "key " + Shown(name) + " comes before the first [section]");
    return false;
  }
  // Comes after the form check, so a malformed line makes the file ignored even inside an unknown
  // section.
  if (!IsConfigSection(section)) return true;  // warned at the section's line
  const std::string_view value = Trim(t.substr(eq + 1));
  const ConfigKey* key = FindConfigKey(section, name);
  const std::string at = path_ + ": line " + std::to_string(number) + ": ";
  if (!key) {
    messages_.push_back(at + "unknown key " + Shown(name) + " in [" + section + "], ignored");
    return true;
  }
  std::string why;
  if (!ConfigValueFits(*key, value, why)) {
    Ignore(number, std::string(key->name) + " = " + Shown(value) + ": " + why);
    return false;
  }
  // The distance from the start of the table is the index of the value; this needs FindConfigKey()
  // to return a pointer into that same table.
  Value& v = values_[static_cast<size_t>(key - ConfigKeys().data())];
  if (v.line != 0) {
    messages_.push_back(at + std::string(key->name) + " given again (first on line " +
                        std::to_string(v.line) + "), this value holds");
  }
  v = {std::string(value), number};
  return true;
}

// The whole file is ignored: every key back to its default.
void ConfigFile::Ignore(int number, const std::string& what) {
  *this = [&] {
    // Built apart and then assigned over the whole object, so values from earlier good lines go
    // back to their defaults too.
    ConfigFile fresh;
    fresh.path_ = path_;
    fresh.state_ = State::Ignored;
    // Warnings gathered so far survive, and the reason is added after them as the last message.
    fresh.messages_ = std::move(messages_);
    return fresh;
  }();
  messages_.push_back(path_ + (number > 0 ? ": line " + std::to_string(number) + ": " : " ") + what +
                      "; the file is ignored");
}

size_t ConfigFile::IndexOf(std::string_view section, std::string_view name) const {
  const ConfigKey* key = FindConfigKey(section, name);
  if (!key) std::abort();  // our own invariant: readers name keys of the table
  return static_cast<size_t>(key - ConfigKeys().data());
}

const std::string& ConfigFile::Text(std::string_view section, std::string_view name) const {
  return values_[IndexOf(section, name)].text;
}

int ConfigFile::LineOf(std::string_view section, std::string_view name) const {
  return values_[IndexOf(section, name)].line;
}

bool ConfigFile::YesNo(std::string_view section, std::string_view name) const {
  // Stored text has passed the check for its kind, so the fallback matters only when a key of
  // another kind is asked for.
  return ParseYesNo(Text(section, name)).value_or(false);
}

int ConfigFile::Minutes(std::string_view section, std::string_view name) const {
  return ParseWhole(Text(section, name)).value_or(0);
}

std::string ConfigFile::Directory(std::string_view section, std::string_view name) const {
  const std::string& text = Text(section, name);
  // Only "~" alone or a leading "~/" is expanded: "~/cal" becomes the home directory plus "/cal",
  // while "~name/cal" stays as written.
  if (text == "~") return HomeDirectory();
  if (text.rfind("~/", 0) == 0) return HomeDirectory() + text.substr(1);
  return text;
}

std::string ConfigFile::Listing() const {
  std::string out = "Configuration file: " + path_;
  switch (state_) {
    case State::Absent: out += " (not present: every key at its default)\n"; break;
    case State::Read: out += " (read)\n"; break;
    case State::Ignored: out += " (ignored: every key at its default)\n"; break;
  }
  std::string_view section;
  size_t width = 0;
  for (const ConfigKey& key : ConfigKeys()) width = std::max(width, key.name.size());
  const auto keys = ConfigKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    // A heading is written whenever the section changes, so keys of one section must stand
    // together in the table.
    if (keys[i].section != section) {
      section = keys[i].section;
      out += "[" + std::string(section) + "]\n";
    }
    std::string line = std::string(keys[i].name);
    line.resize(width, ' ');
    line += " = " + values_[i].text;
    // With a longest name of 8, values are padded to column 20; a longer value pushes its note to
    // the right instead of being cut.
    if (line.size() < width + 12) line.resize(width + 12, ' ');
    out += line + (values_[i].line ? "  (line " + std::to_string(values_[i].line) + ")" : "  (default)") +
           "\n";
  }
  return out;
}

const ConfigFile& UserConfig(std::string_view program, std::ostream& warnings) {
  std::optional<ConfigFile>& file = UserFile();
  // Later calls neither read the file again nor repeat the warnings, whatever program and stream
  // they pass.
  if (!file) {
    file = ConfigFile::Read(ConfigFile::DefaultPath());
    for (const std::string& m : file->messages()) warnings << program << ": warning: " << m << "\n";
  }
  return *file;
}

const ConfigFile& UserConfig() {
  // Stands in until the file is read. A reference taken before then keeps showing the defaults
  // afterwards.
  static const ConfigFile defaults;
  return UserFile() ? *UserFile() : defaults;
}

}  // namespace calvora
