/*
 * Turns a vdir file into table records and a record back into file text for the three collections,
 * with one shared SyncKind object for each. Parse checks the encoding, hands the text to the
 * calendar or card reader, decides whether the file is read-only and, if so, marks the titles of
 * its records. FileText runs Parse on the existing text to learn what the file says now, and
 * merges the record into it when it holds exactly one editable item; otherwise it writes the item
 * whole. SyncRecordHash stands apart from both and reduces a record to a number that its Stamp
 * does not affect.
 */
#include "interchange/sync_kind.h"

#include <set>

#include "datetime/text_field.h"
#include "interchange/planner_text.h"
#include "interchange/vcard_merge.h"
#include "interchange/vcard_reader.h"
#include "interchange/vcard_writer.h"
#include "records/appt_record.h"
#include "records/name_record.h"
#include "records/todo_record.h"

namespace calvora::interchange {
namespace {

constexpr TableId kCalendarTables[] = {TableId::Appts};
constexpr TableId kTaskTables[] = {TableId::Todo, TableId::Done};
constexpr TableId kContactTables[] = {TableId::Names};

// Where the title field lies in a record's bytes. `max` counts characters and leaves out the
// length byte in front of them.
struct Title {
  size_t offset;
  size_t max;
};

Title TitleOf(SyncKind::Id id) {
  switch (id) {
    case SyncKind::Id::Calendar: return {ApptRecord::kTopicOffset, ApptRecord::kTopicMax};
    case SyncKind::Id::Tasks: return {TodoRecord::kItemOffset, TodoRecord::kItemMax};
    case SyncKind::Id::Contacts: return {NameRecord::kNameOffset, NameRecord::kNameMax};
  }
  return {0, 0};
}

template <class R>
std::vector<uint8_t> BytesOf(const R& r) {
  return {r.bytes().begin(), r.bytes().end()};
}

// True when an unfolded line of `text` names `property` (RRULE:..., RRULE;...).
bool HasProperty(std::string_view text, std::string_view property) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    // The line must be longer than the name, or there would be no character after it to look at
    // below.
    if (line.size() <= property.size()) continue;
    bool same = true;
    for (size_t i = 0; i < property.size() && same; ++i) {
      char c = line[i];
      // Only the line is raised to capitals, so callers must pass the property in capitals:
      // "rrule:FREQ=DAILY" matches "RRULE".
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == property[i];
    }
    // The character after the name must end it, so "RRULEX:1" does not match. A folded
    // continuation begins with a blank and cannot match either.
    char next = line[property.size()];
    if (same && (next == ':' || next == ';')) return true;
  }
  return false;
}

// Takes a byte order mark off the caller's view, so the readers start at the first real character
// and a file with nothing but the mark counts as empty in Parse.
bool Utf8Text(std::string_view& text, std::vector<InputFault>& faults) {
  if (size_t line = FirstNonUtf8Line(text); line != 0) {
    faults.push_back({line, "not UTF-8"});
    return false;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return true;
}

bool ParseCalendar(SyncKind::Id id, std::string_view text, const SyncWindow& window, SyncFileContent& out,
                   std::vector<InputFault>& faults) {
  CalendarContent content;
  if (!ReadICalendar(text, window.calendar, content, faults)) return false;
  std::set<std::string> uids;
  // Looked up in the text itself because a rule can yield a single record, and the count of
  // records alone would then let the file pass as editable.
  bool recurring = HasProperty(text, "RRULE") || HasProperty(text, "RDATE");
  if (id == SyncKind::Id::Calendar) {
    // True only when the file has items of the other kind and none of this one. A file with
    // neither is not `other_kind`; having no records, it becomes read-only below.
    out.other_kind = content.appts.empty() && !content.todos.empty();
    for (const ReadAppt& a : content.appts) {
      uids.insert(a.uid);
      recurring = recurring || a.recurring;
      out.records.push_back({TableId::Appts, BytesOf(a.record)});
    }
    if (!content.appts.empty()) out.uid = content.appts.front().uid;
  } else {
    out.other_kind = content.todos.empty() && !content.appts.empty();
    for (const ReadTodo& t : content.todos) {
      uids.insert(t.uid);
      out.records.push_back({t.record.Done() ? TableId::Done : TableId::Todo, BytesOf(t.record)});
    }
    if (!content.todos.empty()) out.uid = content.todos.front().uid;
  }
  // Editable means exactly one record from one item without a rule. An event that gives three
  // records under one UID fails on the count, and so does a file that gives none.
  out.read_only = recurring || out.records.size() != 1 || uids.size() > 1;
  return true;
}

bool ParseContacts(std::string_view text, SyncFileContent& out, std::vector<InputFault>& faults) {
  CardContent content;
  if (!ReadVCards(text, content, faults)) return false;
  std::set<std::string> uids;
  for (const ReadName& n : content.names) {
    uids.insert(n.uid);
    // The telephone types travel beside the bytes, since the record has no field for them.
    out.records.push_back({TableId::Names, BytesOf(n.record), n.tel_types});
  }
  if (!content.names.empty()) out.uid = content.names.front().uid;
  out.read_only = out.records.size() != 1 || uids.size() > 1;
  return true;
}

// One round of 64-bit FNV-1a for each byte. `h` is carried from call to call, so the fields are
// hashed as one run of bytes and their order matters.
void HashBytes(uint64_t& h, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
}

// Bytes a field takes in a record. Text and Stamp give 0 because SyncRecordHash measures the one
// itself and skips the other.
size_t FixedSize(FieldKind kind) {
  switch (kind) {
    case FieldKind::Date:
    case FieldKind::Time: return 4;
    case FieldKind::Amount: return 6;
    case FieldKind::YesNo:
    case FieldKind::Byte: return 1;
    case FieldKind::Stamp:
    case FieldKind::Text: return 0;
  }
  return 0;
}

}  // namespace

uint64_t SyncRecordHash(TableId table, std::span<const uint8_t> record) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const FieldColumn& c : TableDefOf(table).columns) {
    if (c.kind == FieldKind::Stamp || c.offset >= record.size()) continue;
    // A text counts its length byte and the characters in use: length 5 hashes 6 bytes. A length
    // above the column's maximum is held to that maximum, and the next line keeps every field
    // within the record.
    size_t n = c.kind == FieldKind::Text ? 1 + std::min<size_t>(record[c.offset], c.max) : FixedSize(c.kind);
    HashBytes(h, record.data() + c.offset, std::min(n, record.size() - c.offset));
  }
  return h;
}

const SyncKind& SyncKind::Of(Id id) {
  // Indexed by the value of Id, so this list must stay in the order of the enum.
  static const SyncKind kinds[] = {SyncKind(Id::Calendar), SyncKind(Id::Tasks), SyncKind(Id::Contacts)};
  return kinds[static_cast<int>(id)];
}

std::string_view SyncKind::name() const {
  switch (id_) {
    case Id::Calendar: return "calendar";
    case Id::Tasks: return "tasks";
    case Id::Contacts: return "contacts";
  }
  return "";
}

std::string_view SyncKind::extension() const { return id_ == Id::Contacts ? ".vcf" : ".ics"; }

std::span<const TableId> SyncKind::tables() const {
  switch (id_) {
    case Id::Calendar: return kCalendarTables;
    case Id::Tasks: return kTaskTables;
    case Id::Contacts: return kContactTables;
  }
  return {};
}

TableId SyncKind::uid_table() const { return tables().front(); }

bool SyncKind::Parse(std::string_view text, const SyncWindow& window, SyncFileContent& out,
                     std::vector<InputFault>& faults) const {
  out = SyncFileContent();
  if (!Utf8Text(text, faults)) return false;
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    faults.push_back({0, "the file is empty"});
    return false;
  }
  bool ok = id_ == Id::Contacts ? ParseContacts(text, out, faults) : ParseCalendar(id_, text, window, out, faults);
  // Marked here, after either reader, so that records of a read-only file carry the mark before
  // any caller sees them.
  if (ok && out.read_only) {
    for (SyncRecord& r : out.records) Mark(r, kReadOnlyMark);
  }
  return ok;
}

std::string SyncKind::FileText(const SyncRecord& record, std::string_view uid, const SyncWindow& window,
                               const std::string* existing) const {
  SyncFileContent was;
  std::vector<InputFault> faults;
  // `was` holds the record as the file gives it now, and the merge compares it with the new one to
  // find what changed. Faults found here are dropped: text that does not parse is simply not
  // merged into.
  bool merge = existing != nullptr && Parse(*existing, window, was, faults) && !was.other_kind &&
               !was.read_only && was.records.size() == 1;
  std::string out;
  switch (id_) {
    case Id::Calendar: {
      ApptRecord a, before;
      a.Assign(record.bytes);
      // When the merge declines, control falls through to writing the item whole, and whatever is
      // in `out` is left unused.
      if (merge && before.Assign(was.records[0].bytes) &&
          MergeICalendarEvent(*existing, before, a, uid, window.hours, out)) {
        return out;
      }
      return WriteICalendarItem(&a, nullptr, uid, window.hours);
    }
    case Id::Tasks: {
      TodoRecord t, before;
      t.Assign(record.bytes);
      if (merge && before.Assign(was.records[0].bytes) && MergeICalendarTodo(*existing, before, t, uid, out)) {
        return out;
      }
      return WriteICalendarItem(nullptr, &t, uid, window.hours);
    }
    case Id::Contacts: {
      NameRecord n, before;
      n.Assign(record.bytes);
      if (merge && before.Assign(was.records[0].bytes) && MergeVCard(*existing, before, n, uid, out)) return out;
      const TelTypes kept = TelTypesBeside();
      return WriteVCard(n, uid, VCardVersion::k30, &kept);
    }
  }
  return {};
}

void SyncKind::Mark(SyncRecord& record, std::string_view mark) const {
  Title t = TitleOf(id_);
  // The 1 is for the length byte; a record too short to hold the whole title field is left as it
  // is.
  if (record.bytes.size() < t.offset + t.max + 1) return;
  std::string title = GetTextField(&record.bytes[t.offset], t.max);
  // Keeps a second call from putting the same mark on twice.
  if (title.starts_with(mark)) return;
  PutTextField(&record.bytes[t.offset], t.max, std::string(mark) + title);
}

TableId SyncKind::TableFor(std::span<const uint8_t> record) const {
  if (id_ != Id::Tasks) return tables().front();
  // A record too short to reach the Done byte counts as not done.
  return record.size() > TodoRecord::kDoneOffset && record[TodoRecord::kDoneOffset] != 0 ? TableId::Done
                                                                                         : TableId::Todo;
}

}  // namespace calvora::interchange
