/*
 * Keeps the dismissed and snoozed reminders in a map by key, and turns that map into lines of text
 * and back. Load reads a file and hands its text to Parse, which skips damaged lines one by one;
 * Save writes what Format returns. The day is read back out of the key itself by KeyDay, which
 * both the check of a line and the dropping of old days rely on, so KeyOf and KeyDay must change
 * together.
 */
#include "agenda/reminder_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>

#include "agenda/agenda_format.h"
#include "records/record_dump.h"

namespace calvora {
namespace {

// The day of a key ("A 2027-01-04 ..."); NoDate when it does not read so.
DayNumber KeyDay(std::string_view key) {
  // Kind letter, blank and ten characters of date make 12.
  if (key.size() < 12 || (key[0] != 'A' && key[0] != 'T') || key[1] != ' ') return NoDate;
  int y = 0, m = 0, d = 0;
  const std::string date(key.substr(2, 10));
  char tail = 0;
  // The %c catches anything left after the day: with "2027-1-4  " it takes a blank, the count is 4
  // and the key is refused.
  if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return NoDate;
  return DayNumberOf(d, m, y);
}

bool ValidKey(std::string_view key) {
  // Position 12 is the blank after the date, and 14 characters leave at least one for what follows
  // it.
  if (KeyDay(key) == NoDate || key.size() < 14 || key[12] != ' ') return false;
  for (unsigned char c : key) {
    // Control characters are refused, a carriage return among them, so lines with CRLF ends are
    // skipped.
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::optional<int64_t> ReadMoment(std::string_view s) {
  // 18 digits stay below the int64_t limit of about 9.2e18, so the sum below cannot overflow. A
  // sign is refused, too.
  if (s.empty() || s.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string ReminderState::KeyOf(const AgendaEntry& e) {
  const std::string stamp = AgendaText(DumpStamp(e.stamp));
  if (e.kind == AgendaEntry::Kind::ToDo) return "T " + IsoDate(e.date) + " " + stamp;
  return "A " + IsoDate(e.date) + " " + ClockText(e.start) + " " + stamp;
}

void ReminderState::Parse(std::string_view text) {
  entries_.clear();
  size_t lines = 0;
  while (!text.empty() && lines++ < kMaxLines) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a line feed is still read.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() > kMaxLineBytes || line.size() < 3 || line[1] != ' ') continue;
    if (line[0] == 'D' && ValidKey(line.substr(2))) {
      entries_[std::string(line.substr(2))].dismissed = true;
    } else if (line[0] == 'S') {
      // UNTIL ends at the first blank from position 2: with ten digits that is position 12, and
      // the key starts at 13.
      const size_t blank = line.find(' ', 2);
      if (blank == std::string_view::npos) continue;
      const std::optional<int64_t> until = ReadMoment(line.substr(2, blank - 2));
      const std::string_view key = line.substr(blank + 1);
      // The entry is made only after both parts have passed, so a damaged line leaves no empty one
      // behind.
      if (until && ValidKey(key)) entries_[std::string(key)].until = *until;
    }
  }
}

std::string ReminderState::Format(DayNumber keep_from) const {
  std::string out;
  for (const auto& [key, state] : entries_) {
    if (KeyDay(key) < keep_from) continue;
    // A key that was snoozed and later dismissed is written as dismissed only; its snooze time no
    // longer matters.
    if (state.dismissed) {
      out += "D " + key + "\n";
    } else if (state.until > 0) {
      out += "S " + std::to_string(state.until) + " " + key + "\n";
    }
  }
  return out;
}

bool ReminderState::Load(const std::string& path) {
  entries_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return errno == ENOENT;
  std::string text;
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    // Enough for kMaxLines full lines with their ends, 10000 * 513 bytes; a larger file is not
    // read further.
    if (text.size() > kMaxLines * (kMaxLineBytes + 1)) break;
  }
  Parse(text);
  return !in.bad();
}

bool ReminderState::Save(const std::string& path, DayNumber keep_from) const {
  const std::string text = Format(keep_from);
  const std::string fresh = path + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  const bool written = done == text.size() && ::fsync(fd) == 0;
  // The order counts: close runs even after a failed write, and the rename only when all before it
  // succeeded, so until then the old file stays as it was.
  if (::close(fd) != 0 || !written || std::rename(fresh.c_str(), path.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

bool ReminderState::Dismissed(const std::string& key) const {
  const auto it = entries_.find(key);
  return it != entries_.end() && it->second.dismissed;
}

int64_t ReminderState::SnoozedUntil(const std::string& key) const {
  // A lookup with [] would add an entry, so asking goes through find.
  const auto it = entries_.find(key);
  return it == entries_.end() ? 0 : it->second.until;
}

void ReminderState::Dismiss(const std::string& key) { entries_[key].dismissed = true; }

void ReminderState::Snooze(const std::string& key, int64_t until) { entries_[key].until = until; }

}  // namespace calvora
