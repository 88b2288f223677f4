/*
 * Turns the sync state into tab-separated text and back, and moves that text to and from a file.
 * Load reads the file and hands its text to Parse, which cuts it into lines, splits them at the
 * tabs and lets Item check an item line field by field; Save writes what Serialize builds. Encoder
 * and decoder share one test for plain bytes, so an encoded text cannot hold a raw tab or line
 * feed. Parse stops at the first fault.
 */
#include "interchange/sync_state.h"

#include <charconv>
#include <set>

#include "interchange/side_file.h"

namespace calvora::interchange {
namespace {

constexpr std::string_view kMagic = "calvora-sync\t1";
constexpr size_t kStampHexMax = 32;
constexpr size_t kMaxRecordsPerItem = 1000000;

bool Plain(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; }

void AppendEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (Plain(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Refuses a raw byte that AppendEncoded would have escaped. It does take lower-case hex and
// escapes of plain bytes, so %41 reads as A and is later written as A. On failure `out` holds the
// part decoded so far.
bool Decode(std::string_view field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      if (!Plain(static_cast<unsigned char>(field[i]))) return false;
      out += field[i];
      continue;
    }
    // Both digits must lie inside the field: in f%2 the '%' is at 1, and 1 + 2 reaches the size 3,
    // so it is refused before field[3] is read.
    if (i + 2 >= field.size()) return false;
    int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

template <class T>
bool Number(std::string_view field, T& out) {
  // Twenty characters hold both the largest uint64_t, 18446744073709551615, and the smallest
  // int64_t with its sign. from_chars still reports a value outside T's range, and the end test
  // refuses trailing text as in 2x.
  if (field.empty() || field.size() > 20) return false;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  return ec == std::errc() && end == field.data() + field.size();
}

// The pieces are views into `line`, valid only as long as its text. Empty fields are kept, and
// even an empty line gives one piece, so Parse can look at f[0] without a check.
std::vector<std::string_view> Split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  for (;;) {
    size_t at = line.find(sep, pos);
    out.push_back(line.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
    if (at == std::string_view::npos) return out;
    pos = at + 1;
  }
}

bool StampOfHex(std::string_view hex, std::string& stamp) {
  if (hex.size() < 2 || hex.size() > kStampHexMax || hex.size() % 2 != 0) return false;
  stamp.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    stamp += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

void AppendHex(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

// Sixteen digits with leading zeros, highest four bits first: 1 gives 0000000000000001. Records
// requires this fixed width.
void AppendHash(std::string& out, uint64_t h) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 15];
}

bool Records(std::string_view field, std::vector<SyncRecordMark>& out) {
  for (std::string_view one : Split(field, ',')) {
    size_t colon = one.find(':');
    // The npos test has to come first, since the length after the colon is computed from its
    // position. Sixteen digits fill the 64 bits of the hash exactly, so none is shifted out.
    if (colon == std::string_view::npos || one.size() - colon - 1 != 16) return false;
    SyncRecordMark m;
    if (!StampOfHex(one.substr(0, colon), m.stamp)) return false;
    for (char c : one.substr(colon + 1)) {
      int d = HexDigit(c);
      if (d < 0) return false;
      m.hash = m.hash << 4 | static_cast<uint64_t>(d);
    }
    if (out.size() == kMaxRecordsPerItem) return false;
    out.push_back(std::move(m));
  }
  return !out.empty();
}

// A file name of the directory: not empty, no '/', not "." or "..".
bool FileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// One I line's fields after the "I". OUT: item; why.
bool Item(const std::vector<std::string_view>& f, SyncItem& item, std::string& why) {
  // The comma operator sets `why` and then yields false, here and in the returns below. The count
  // is checked first because the later checks index `f`.
  if (f.size() != 9) return why = "an item line has 9 fields", false;
  if (!Decode(f[1], item.uid) || item.uid.empty()) return why = "the UID is not a percent-encoded text", false;
  if (!Decode(f[2], item.file) || !FileName(item.file)) return why = "the file name is not a name", false;
  if (!Number(f[3], item.size) || !Number(f[4], item.mtime_ns) || !Number(f[5], item.inode)) {
    return why = "size, time and inode are decimal numbers", false;
  }
  if (f[6] != "w" && f[6] != "r") return why = "the kind is w or r", false;
  item.read_only = f[6] == "r";
  if (!Number(f[7], item.expanded) || item.expanded < 0 || item.expanded > kLastDay) {
    return why = "the day of the copies is not a day number", false;
  }
  // Only a read-only item may have no records. For kind w a "-" goes on to Records, which refuses
  // it for want of a colon.
  if (item.read_only && f[8] == "-") return true;
  if (!Records(f[8], item.records)) {
    return why = "the records are not STAMPHEX:HASH joined by commas", false;
  }
  if (!item.read_only && item.records.size() != 1) return why = "an item of kind w has one record", false;
  return true;
}

}  // namespace

bool SyncState::Parse(std::string_view text, SyncState& out, std::string& why) {
  out.collections.clear();
  size_t pos = 0, line_no = 0, items = 0;
  bool ended = false;
  std::set<std::string> names;  // of the collection's files
  const auto fail = [&](const std::string& what) {
    why = "line " + std::to_string(line_no) + ": " + what;
    return false;
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // line_no has not counted this line yet, hence the increment before the report.
    if (end == std::string_view::npos) return ++line_no, fail("the last line has no line end");
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (line.size() > kMaxLineBytes) return fail("the line is too long");
    if (ended) return fail("a line after the end line");
    if (line_no == 1) {
      if (line != kMagic) return fail("not a sync state file (calvora-sync 1)");
      continue;
    }
    std::vector<std::string_view> f = Split(line, '\t');
    if (f[0] == "C") {
      SyncCollection c;
      if (f.size() != 3 || !Decode(f[1], c.name) || !Decode(f[2], c.dir) || c.name.empty() ||
          c.dir.empty() || c.dir[0] != '/') {
        return fail("a collection line is C, a name and an absolute directory");
      }
      if (out.Find(c.name) != nullptr) return fail("the collection " + c.name + " comes twice");
      out.collections.push_back(std::move(c));
      // File names need to differ only within one collection, so the set starts again with each C
      // line.
      names.clear();
    } else if (f[0] == "I") {
      if (out.collections.empty()) return fail("an item before any collection");
      SyncItem item;
      if (std::string w; !Item(f, item, w)) return fail(w);
      if (!names.insert(item.file).second) return fail("the file " + item.file + " comes twice");
      out.collections.back().items.push_back(std::move(item));
      ++items;
    } else if (f[0] == "E") {
      size_t n = 0;
      if (f.size() != 2 || !Number(f[1], n) || n != items) return fail("the end line does not count the items");
      ended = true;
    } else {
      return fail("a line of no known kind");
    }
  }
  if (line_no == 0) return why = "the file is empty", false;
  if (!ended) return ++line_no, fail("the end line is missing (the file is cut short)");
  return true;
}

// Checks nothing: names, day numbers and record counts must already be such as Parse accepts. An
// item of kind w without records would be written with "-", which Parse refuses.
std::string SyncState::Serialize() const {
  std::string out = std::string(kMagic) + "\n";
  size_t items = 0;
  for (const SyncCollection& c : collections) {
    out += "C\t";
    AppendEncoded(out, c.name);
    out += '\t';
    AppendEncoded(out, c.dir);
    out += '\n';
    for (const SyncItem& i : c.items) {
      out += "I\t";
      AppendEncoded(out, i.uid);
      out += '\t';
      AppendEncoded(out, i.file);
      out += '\t' + std::to_string(i.size) + '\t' + std::to_string(i.mtime_ns) + '\t' +
             std::to_string(i.inode) + (i.read_only ? "\tr\t" : "\tw\t") + std::to_string(i.expanded) + '\t';
      if (i.records.empty()) out += '-';
      for (size_t r = 0; r < i.records.size(); ++r) {
        if (r > 0) out += ',';
        AppendHex(out, i.records[r].stamp);
        out += ':';
        AppendHash(out, i.records[r].hash);
      }
      out += '\n';
      ++items;
    }
  }
  return out + "E\t" + std::to_string(items) + "\n";
}

// The pointer goes into `collections`, so a Put that adds a collection can leave it dangling.
const SyncCollection* SyncState::Find(std::string_view name) const {
  for (const SyncCollection& c : collections) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Replacing in place keeps the order of the C lines in the file. Replacing by name also avoids a
// second collection of that name, which Parse would refuse.
void SyncState::Put(SyncCollection c) {
  for (SyncCollection& old : collections) {
    if (old.name == c.name) {
      old = std::move(c);
      return;
    }
  }
  collections.push_back(std::move(c));
}

bool SyncState::Load(const std::string& path, SyncState& out, std::string& why) {
  // Cleared up front so that a missing file gives an empty state even when `out` held something.
  out.collections.clear();
  std::string text;
  switch (ReadSideFile(path, kMaxFileBytes, "a sync state file", text, why)) {
    case SideFileRead::Missing: return true;
    case SideFileRead::Failed: return false;
    case SideFileRead::Read: break;
  }
  return Parse(text, out, why);
}

bool SyncState::Save(const std::string& path, std::string& why) const {
  return WriteSideFile(path, Serialize(), why);
}

}  // namespace calvora::interchange
