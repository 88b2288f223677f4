/*
 * Reduces the TYPE parameters of a telephone line to one comma-joined list and keeps such lists in
 * a map by stamp and field, stored as tabbed text. On the way in, TelTypesOf makes the list and
 * UpdateTelTypes, under a file lock, loads the book, drops entries of vanished records, puts the
 * new ones and saves only if something changed. On the way out, TelTypesToWrite asks Kept and
 * falls back to the defaults. Parse and Put share ValidTelTypes and the same length limits, so
 * what Put accepts also reads back.
 */
#include "interchange/tel_types.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "interchange/side_file.h"

namespace calvora::interchange {
namespace {

constexpr uint32_t kMaxFileBytes = 64u << 20;
constexpr size_t kMaxTypeLength = 20, kMaxTypes = 8;
// Two hex digits per byte. The fault texts in Parse spell these limits out as 32 and 24 digits, so
// they must change together.
constexpr size_t kMaxStampHex = 2 * NameRecord::kStampMax, kMaxNumberHex = 2 * NameRecord::kTextMax[5];
constexpr char kMagic[] = "calvora-tel\t1";

void AppendHex(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  char* p = out.data() + at;
  // Read as unsigned: a byte of 0x80 or more in a signed char would give a negative index into
  // kDigits.
  for (unsigned char c : bytes) {
    *p++ = kDigits[c >> 4];
    *p++ = kDigits[c & 15];
  }
}

// Takes upper case too, though AppendHex writes lower case, so such a file reads well and comes
// out in lower case when next saved.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Even hex of 2..max digits (a zero byte only where `zero`: stamps hold
// binary sort keys). OUT: bytes.
bool Unhex(std::string_view hex, size_t max, bool zero, std::string& bytes) {
  if (hex.size() < 2 || hex.size() > max || hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    // The -1 of a bad digit is ruled out before the two are combined. "30" has one zero digit and
    // passes; only "00" is the zero byte.
    if (hi < 0 || lo < 0 || (!zero && (hi | lo) == 0)) return false;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Keeps empty parts, so n separators give n + 1 parts and an empty string gives one. The parts
// point into `s`, which must outlive them.
std::vector<std::string_view> Split(std::string_view s, char at) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t end; (end = s.find(at, start)) != std::string_view::npos; start = end + 1) {
    parts.push_back(s.substr(start, end - start));
  }
  parts.push_back(s.substr(start));
  return parts;
}

bool TypeToken(std::string_view t) {
  return !t.empty() && t.size() <= kMaxTypeLength && std::all_of(t.begin(), t.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

// Walks the tokens between commas; an empty one, as in "cell,,work", "cell," or "", fails
// TypeToken. "pref,cell" is valid, "pref" alone is not, because `other` is set only by a token
// that differs from it.
bool ValidTelTypes(std::string_view types) {
  std::string_view seen[kMaxTypes];
  size_t count = 0;
  bool other = false;
  for (size_t start = 0;;) {
    const size_t end = std::min(types.find(',', start), types.size());
    const std::string_view token = types.substr(start, end - start);
    if (count == kMaxTypes || !TypeToken(token)) return false;
    if (std::find(seen, seen + count, token) != seen + count) return false;
    seen[count++] = token;
    other = other || token != "pref";
    if (end == types.size()) return other;
    start = end + 1;
  }
}

// Collects the tokens of all TYPE parameters in order, without repeats, and holds "pref" aside to
// put it last: TYPE=pref,CELL gives "cell,pref". A PREF parameter counts as "pref" whatever its
// value.
std::string TelTypesOf(const std::vector<std::pair<std::string, std::string>>& params) {
  std::string tokens[kMaxTypes];
  size_t count = 0;
  bool pref = false;
  for (const auto& [name, value] : params) {
    if (name == "PREF") pref = true;
    if (name != "TYPE") continue;
    // At the last token `end` is the size and `start` becomes size + 1, which ends the loop. An
    // empty value makes one pass, and TypeToken turns its empty token away.
    for (size_t start = 0; start <= value.size();) {
      const size_t end = std::min(value.find(',', start), value.size());
      std::string t;
      for (char c : std::string_view(value).substr(start, end - start)) {
        if (c != '"') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));  // TYPE="work,voice"
      }
      start = end + 1;
      if (t == "pref") {
        pref = true;
      } else if (TypeToken(t) && count < kMaxTypes && std::find(tokens, tokens + count, t) == tokens + count) {
        tokens[count++] = std::move(t);
      }
    }
  }
  if (count == 0) return {};
  if (pref) {
    // With eight kinds the last gives way to "pref", else the list would be too long for
    // ValidTelTypes and Put would forget the entry.
    if (count == kMaxTypes) --count;
    tokens[count++] = "pref";
  }
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += tokens[i];
  }
  return out;
}

bool TelTypes::Parse(std::string_view text, TelTypes& out, std::vector<std::string>& faults) {
  out.entries_.clear();
  // The caller's list may already hold faults; only those added here decide the result.
  const size_t before = faults.size();
  std::vector<std::string_view> lines = Split(text, '\n');
  // A closing line end leaves an empty last part that is no line.
  if (!text.empty() && text.back() == '\n') lines.pop_back();
  const auto fault = [&](size_t line, const std::string& why) {
    faults.push_back("line " + std::to_string(line) + ": " + why);
  };
  if (text.empty() || lines[0] != kMagic) {
    fault(1, "not a telephone types file (\"calvora-tel\", version 1)");
    return false;
  }
  if (text.back() != '\n') fault(lines.size(), "the line is cut short (no end of line)");
  for (size_t i = 1; i < lines.size(); ++i) {
    // The cut line was reported above and is not read: "work,voice" cut after "work" would pass as
    // a whole entry.
    if (text.back() != '\n' && i + 1 == lines.size()) break;
    std::vector<std::string_view> f = Split(lines[i], '\t');
    std::string stamp, number;
    if (f.size() != 5 || f[0] != "T") {
      fault(i + 1, "not an entry (T, stamp, field, number, types)");
    } else if (!Unhex(f[1], kMaxStampHex, true, stamp)) {
      fault(i + 1, "the stamp is not 2 to 32 hex digits");
    } else if (f[2] != "6" && f[2] != "7") {
      fault(i + 1, "the field is not 6 or 7");
    } else if (!Unhex(f[3], kMaxNumberHex, false, number)) {
      fault(i + 1, "the number is not 2 to 24 hex digits");
    } else if (!ValidTelTypes(f[4])) {
      fault(i + 1, "the types are not a list of vCard telephone types");
    } else if (!out.entries_.try_emplace({stamp, f[2][0] - '0'}, Entry{number, std::string(f[4])}).second) {
      // try_emplace leaves the first entry in place, so the later line is the one lost.
      fault(i + 1, "the stamp and field come twice");
    }
  }
  return faults.size() == before;
}

bool TelTypes::Load(const std::string& path, TelTypes& out, std::vector<std::string>& faults) {
  out.entries_.clear();
  std::string text, why;
  switch (ReadSideFile(path, kMaxFileBytes, "a telephone types file", text, why)) {
    case SideFileRead::Missing: return true;
    case SideFileRead::Failed: faults.push_back(why); return false;
    case SideFileRead::Read: break;
  }
  return Parse(text, out, faults);
}

// The map's order, stamp then field, fixes the order of lines, so equal books give equal text.
std::string TelTypes::Serialize() const {
  std::string out = std::string(kMagic) + "\n";
  out.reserve(out.size() + entries_.size() * 64);
  for (const auto& [key, e] : entries_) {
    out.append("T\t", 2);
    AppendHex(out, key.first);
    const char field[] = {'\t', static_cast<char>('0' + key.second), '\t'};
    out.append(field, 3);
    AppendHex(out, e.number);
    out += '\t';
    out.append(e.types);
    out += '\n';
  }
  return out;
}

bool TelTypes::Save(const std::string& path, std::string& why) const {
  return WriteSideFile(path, Serialize(), why);
}

// A changed number only hides the entry: it stays in the book and answers again if the old number
// returns.
std::string TelTypes::Kept(std::string_view stamp, int field, std::string_view number) const {
  auto found = entries_.find({std::string(stamp), field});
  return found != entries_.end() && found->second.number == number ? found->second.types : std::string();
}

bool TelTypes::Put(std::string_view stamp, int field, std::string_view number, std::string_view types) {
  // The limits Parse applies, so that an entry put here can be read again. A zero byte is refused
  // in the number but not in the stamp.
  bool fits = (field == 6 || field == 7) && !stamp.empty() && stamp.size() <= NameRecord::kStampMax &&
              !number.empty() && number.size() <= NameRecord::kTextMax[5] &&
              number.find('\0') == std::string_view::npos;
  std::pair<std::string, int> key(stamp, field);
  if (!fits || !ValidTelTypes(types)) return entries_.erase(key) != 0;
  // Entries often come in order (the stamps an import gives): put after
  // the last without a search.
  if (entries_.empty() || std::prev(entries_.end())->first < key) {
    entries_.emplace_hint(entries_.end(), std::move(key), Entry{std::string(number), std::string(types)});
    return true;
  }
  // A new key starts with an empty Entry, filled below. An identical one returns false, which lets
  // UpdateTelTypes skip the write.
  auto [at, added] = entries_.try_emplace(std::move(key));
  if (!added && at->second.number == number && at->second.types == types) return false;
  at->second = Entry{std::string(number), std::string(types)};
  return true;
}

TelTypes TelTypesBeside() {
  TelTypes book;
  std::vector<std::string> faults;
  TelTypes::Load(kTelTypesName, book, faults);
  return book;
}

namespace {

// The lock of kTelTypesLockName for a scope; none where the directory takes
// no file (the book cannot be written there either).
class BookLock {
 public:
  // The lock has its own file because Save renames a new file over the book, and a lock on the
  // replaced file would not stop a writer opening the new one. Each BookLock opens the file
  // itself, so two threads of one process exclude each other as well.
  BookLock() : fd_(::open(kTelTypesLockName, O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    // A signal can break off the wait, which is then taken up again.
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~BookLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  BookLock(const BookLock&) = delete;
  BookLock& operator=(const BookLock&) = delete;

 private:
  int fd_;
};

}  // namespace

bool UpdateTelTypes(std::span<const WrittenTel> written, const std::function<bool(const std::string&)>& there,
                    std::string& why) {
  return UpdateTelTypes(
      [&](const std::function<void(const WrittenTel&)>& put) {
        for (const WrittenTel& w : written) put(w);
      },
      there, why);
}

bool UpdateTelTypes(const WrittenTels& each, const std::function<bool(const std::string&)>& there,
                    std::string& why) {
  // Taken before the load and held until return, so the save is covered too.
  BookLock lock;
  TelTypes book;
  std::vector<std::string> faults;
  if (!TelTypes::Load(kTelTypesName, book, faults)) {
    // Load returns false only after adding a fault, so front() exists. Three faults read as the
    // first and "(and 2 more)".
    why = std::string(kTelTypesName) + " " + faults.front() +
          (faults.size() > 1 ? " (and " + std::to_string(faults.size() - 1) + " more)" : "") +
          "; it is left as it is, and these numbers' types are not kept";
    return false;
  }
  // Forgetting comes first, so a number handed over now is kept even if `there` does not know its
  // stamp.
  bool changed = book.ForgetUnless(there) != 0;
  // Put stands left of || so that it runs for each number; the other way round, the first change
  // would skip all later puts.
  each([&](const WrittenTel& w) { changed = book.Put(w.stamp, w.field, w.number, w.types) || changed; });
  if (!changed) return true;
  if (!book.Save(kTelTypesName, why)) {
    why = std::string(kTelTypesName) + " " + why + "; these numbers' types are not kept";
    return false;
  }
  return true;
}

std::array<std::string, 2> TelTypesToWrite(const TelTypes* book, const NameRecord& n) {
  std::array<std::string, 2> out;
  for (int i = 0; i < 2; ++i) {
    // Index 0 is field 6 and index 1 field 7. No stored entry has empty types, so an empty answer
    // means that nothing matched.
    if (book != nullptr) out[i] = book->Kept(n.Stamp(), 6 + i, n.FreeText(6 + i));
    if (out[i].empty()) out[i] = kDefaultTelTypes[i];
  }
  return out;
}

}  // namespace calvora::interchange
