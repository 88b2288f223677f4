// The configuration file, for the settings the configuration block has no
// room for: $XDG_CONFIG_HOME/calvora/calvora.conf, else
// ~/.config/calvora/calvora.conf. Every key is optional (config_keys.cpp).
//
// Format: UTF-8 text lines (LF or CR LF), at most kMaxLineBytes each.
//   # a comment            (also "; a comment"); blank lines are skipped
//   [section]              the keys below belong to it
//   key = value            blanks around key and value are trimmed; the
//                          value runs to the end of the line
// Rules:
//   1. An unknown section or key is named in a warning and ignored.
//   2. A malformed line (none of the three forms, a key before the first
//      section, a value the key cannot take, a NUL byte, an overlong line)
//      is named with its line number and the whole file is ignored: every
//      key keeps its default.
//   3. A key given twice takes the later value, with a warning.
//   4. A missing file is no fault; an unreadable one is ignored with a message.
#pragma once
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_keys.h"

namespace calvora {

class ConfigFile {
 public:
  static constexpr size_t kMaxLineBytes = 4096;
  static constexpr size_t kMaxFileBytes = 1 << 20;

  enum class State : unsigned char { Absent, Read, Ignored };

  // Every key at its default, from no file.
  ConfigFile();

  // The file's path from the environment ($XDG_CONFIG_HOME when absolute,
  // else $HOME/.config, else the password entry's home directory).
  static std::string DefaultPath();

  // Reads the file at `path` (see the rules above).
  static ConfigFile Read(const std::string& path);
  // Reads `text` as the contents of a file named `path` (for messages).
  static ConfigFile Parse(std::string_view text, const std::string& path);

  const std::string& path() const { return path_; }
  State state() const { return state_; }
  // Warnings and the reason the file was ignored, each one line without
  // a newline: "PATH: line N: what".
  const std::vector<std::string>& messages() const { return messages_; }

  // The value in force, as written (trimmed), or the default.
  const std::string& Text(std::string_view section, std::string_view name) const;
  // The line that gave the value; 0 when it is the default.
  int LineOf(std::string_view section, std::string_view name) const;
  // Typed reads; the key must be in the table with that kind.
  bool YesNo(std::string_view section, std::string_view name) const;
  int Minutes(std::string_view section, std::string_view name) const;
  std::string Directory(std::string_view section, std::string_view name) const;

  // The values in force and where each came from, for `--config`:
  //   Configuration file: PATH (read | not present | ignored: ...)
  //   [reminders]
  //   lead      = 15    (line 4)
  //   snooze    = 5     (default)
  std::string Listing() const;

 private:
  struct Value {
    std::string text;
    int line = 0;
  };
  size_t IndexOf(std::string_view section, std::string_view name) const;
  bool ReadLine(std::string_view line, int number, std::string& section);
  bool ReadKeyLine(std::string_view line, int number, const std::string& section);
  void Ignore(int number, const std::string& what);

  std::string path_;
  State state_ = State::Absent;
  std::vector<Value> values_;  // parallel to ConfigKeys()
  std::vector<std::string> messages_;
};

// Checks `value` for `key`. OUT: why (when false), e.g. "not yes or no".
bool ConfigValueFits(const ConfigKey& key, std::string_view value, std::string& why);

// The file of the user running this program, read once and kept; its
// messages go to `warnings` as "PROGRAM: warning: ..." on the first call.
const ConfigFile& UserConfig(std::string_view program, std::ostream& warnings);
// The same file, already read (every key at its default before that).
const ConfigFile& UserConfig();

}  // namespace calvora
