// What a sync collection holds and how its files read and write, on the
// import's and export's field mapping:
//   calendar  APPTS <-> VEVENT files (.ics)
//   tasks     TODO and DONE <-> VTODO files (.ics; a done thing in DONE)
//   contacts  NAMES <-> vCard 3.0 files (.vcf)
// A file that gives more than one record (a recurring event expanded as
// the import does, an all-day event over several days, several items), or
// whose item carries a recurrence rule, is read-only: its records are
// copies whose title (Topic, Item, Name) begins with kReadOnlyMark, CP437
// 0xEC "∞" and a blank: short, so the narrowest list still shows the
// title after it.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/ical_reader.h"
#include "interchange/ical_writer.h"
#include "interchange/input_fault.h"
#include "records/table_def.h"

namespace calvora::interchange {

inline constexpr std::string_view kReadOnlyMark = "\xEC ";
inline constexpr std::string_view kConflictMark = "(conflict) ";

// A record with the table it belongs in.
struct SyncRecord {
  TableId table = TableId::Appts;
  std::vector<uint8_t> bytes;
  // NAMES read from a card: the TYPE values of Text6 and Text7 as the
  // reader took them (ReadName::tel_types; "" none), for CALVORA.TEL.
  std::array<std::string, 2> tel_types{};
};

// What one file holds for its collection.
struct SyncFileContent {
  std::string uid;       // the first item's UID ("" when it has none)
  bool read_only = false;
  bool other_kind = false;  // no item of this collection's kind: left alone
  std::vector<SyncRecord> records;
};

// Where the reading of files takes its window and day hours.
struct SyncWindow {
  CalendarWindow calendar;
  DayHours hours;
};

// A hash of a record's fields (every column but the Stamp; a text by its
// length and characters, so bytes past a text's length do not count).
uint64_t SyncRecordHash(TableId table, std::span<const uint8_t> record);

class SyncKind {
 public:
  enum class Id : uint8_t { Calendar, Tasks, Contacts };

  static const SyncKind& Of(Id id);

  Id id() const { return id_; }
  std::string_view name() const;       // "calendar", "tasks", "contacts"
  std::string_view extension() const;  // ".ics", ".vcf"
  std::span<const TableId> tables() const;
  // The table whose name UIDs of ours carry (record_uid.h).
  TableId uid_table() const;

  // Reads a file's text. False with `faults` when it cannot be read.
  bool Parse(std::string_view text, const SyncWindow& window, SyncFileContent& out,
             std::vector<InputFault>& faults) const;
  // The file text of a record, with `uid`. With the `existing` text of an
  // editable item's file, only what the record changed is changed in it
  // (ical_writer.h, vcard_merge.h): what the record cannot hold stays.
  std::string FileText(const SyncRecord& record, std::string_view uid, const SyncWindow& window,
                       const std::string* existing = nullptr) const;
  // The record with `mark` put before its title (cut to the field).
  void Mark(SyncRecord& record, std::string_view mark) const;
  // The table a record of this kind belongs in (DONE for a done thing).
  TableId TableFor(std::span<const uint8_t> record) const;

 private:
  explicit SyncKind(Id id) : id_(id) {}
  Id id_;
};

}  // namespace calvora::interchange
