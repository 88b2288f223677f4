// What became of the reminders: dismissed ones are never shown again,
// snoozed ones wait until their time. Kept beside the tables in
// CALVORA.RMD, so that a restart does not repeat a reminder.
//
// CALVORA.RMD: UTF-8 text, one reminder a line, LF ends.
//   D KEY            dismissed
//   S UNTIL KEY      snoozed until UNTIL (seconds since the epoch)
// KEY is "A yyyy-mm-dd hh:mm STAMP" for an appointment on that day at that
// start time, "T yyyy-mm-dd STAMP" for a thing to do due that day; STAMP
// is the record's key 1 as calvdb dump shows it. A moved appointment has a
// new key and is reminded again. Lines that do not read so are skipped; a
// line is at most kMaxLineBytes, the file at most kMaxLines lines. When the
// file is written, reminders of days before yesterday are left out.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "agenda/agenda_entry.h"

namespace calvora {

inline constexpr const char* kReminderStateFile = "CALVORA.RMD";

class ReminderState {
 public:
  static constexpr size_t kMaxLineBytes = 512;
  static constexpr size_t kMaxLines = 10000;

  // The key of an entry (see above).
  static std::string KeyOf(const AgendaEntry& e);

  // Reads `text` as the file's contents (replacing what was held).
  void Parse(std::string_view text);
  // The file's contents for what is held, leaving out days before `keep_from`.
  std::string Format(DayNumber keep_from) const;

  // Reads `path`; a missing file holds nothing. False (holding nothing)
  // when it exists but cannot be read.
  bool Load(const std::string& path);
  // Writes `path` through a new file renamed over it. False when that fails.
  bool Save(const std::string& path, DayNumber keep_from) const;

  bool Dismissed(const std::string& key) const;
  // Until when `key` is snoozed; 0 when it is not.
  int64_t SnoozedUntil(const std::string& key) const;
  void Dismiss(const std::string& key);
  void Snooze(const std::string& key, int64_t until);
  size_t size() const { return entries_.size(); }

 private:
  struct State {
    bool dismissed = false;
    int64_t until = 0;
  };
  std::map<std::string, State> entries_;
};

}  // namespace calvora
