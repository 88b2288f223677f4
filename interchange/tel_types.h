// CALVORA.TEL, beside the tables: the vCard type each telephone number
// imported or synced in came with (a NAMES record has no field for it), so
// that an export gives it back. An entry holds for its field only while the field still
// holds the number it was read with; a number changed in the planner goes
// out with the names dialog's default (work for Text6, home for Text7).
//
// ASCII text, one line per entry ending in LF, fields separated by one tab.
//
// | line  | fields (in order)                    | meaning                        |
// |-------|--------------------------------------|--------------------------------|
// | first | "calvora-tel", "1"                   | magic and format version       |
// | T     | "T", STAMPHEX, field, NUMBERHEX,     | the types of one number        |
// |       | types                                |                                |
//
// STAMPHEX the record's Stamp (key 1) in hex, 2 to 32 digits; field "6"
// (Text6) or "7" (Text7); NUMBERHEX the field's CP437 text in hex, 2 to 24
// digits, no zero byte; types the vCard TYPE values in lower case joined by ',' (each
// 1 to 20 of a-z, 0-9 and '-', at most 8, "pref" for the preferred number),
// at least one of them other than "pref". A stamp and field come once.
//
// The whole file is checked on read: a line of another form is a fault with
// its line number, and the good lines are kept all the same (an export then
// writes defaults only where an entry was lost). It is written whole to
// CALVORA.TEL.tmp, forced, and renamed over the old file.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/name_record.h"

namespace calvora::interchange {

inline constexpr const char* kTelTypesName = "CALVORA.TEL";
// Held while the book is read, changed and written again (UpdateTelTypes):
// an import and a sync at once would each write the book whole and drop
// the other's entries. Made once and left (an empty file).
inline constexpr const char* kTelTypesLockName = "CALVORA.TEL.lck";
// What the names dialog's labels say, as written when no type is kept.
inline constexpr const char* kDefaultTelTypes[2] = {"work,voice,pref", "home,voice"};

class TelTypes {
 public:
  struct Entry {
    std::string number;  // CP437, as the field held it
    std::string types;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // OUT: out (the good lines), faults ("line N: ..." each). False when any.
  static bool Parse(std::string_view text, TelTypes& out, std::vector<std::string>& faults);
  // No file is an empty book. OUT: out, faults (a file that cannot be read
  // is one fault).
  static bool Load(const std::string& path, TelTypes& out, std::vector<std::string>& faults);
  std::string Serialize() const;
  // OUT: why, on failure (the old file is then as it was).
  bool Save(const std::string& path, std::string& why) const;

  // The types kept for `field` (6 or 7) of the record stamped `stamp` while
  // it holds `number`; empty otherwise.
  std::string Kept(std::string_view stamp, int field, std::string_view number) const;
  // Keeps `types` for the number (forgets the field's entry when `types` is
  // not valid as the format says, e.g. empty). True when the book changed.
  bool Put(std::string_view stamp, int field, std::string_view number, std::string_view types);

  // Forgets the entries of records no longer there (`there` says by stamp).
  // Returns how many were forgotten.
  template <class There>
  size_t ForgetUnless(There there) {
    return std::erase_if(entries_, [&](const auto& e) { return !there(e.first.first); });
  }
  const std::map<std::pair<std::string, int>, Entry>& entries() const { return entries_; }
  friend bool operator==(const TelTypes&, const TelTypes&) = default;

 private:
  std::map<std::pair<std::string, int>, Entry> entries_;  // by stamp, field
};

// CALVORA.TEL of the data directory: its good lines when it is damaged
// (the export names the damage).
TelTypes TelTypesBeside();

// One number an import or a sync wrote to NAMES, with the TYPE values it
// came with ("" none: the field's entry is then forgotten).
struct WrittenTel {
  std::string stamp;
  int field = 6;  // 6 (Text6) or 7 (Text7)
  std::string number;  // CP437, as written
  std::string types;
};

// CALVORA.TEL brought up to date after NAMES was written: the types of each
// written number kept, and the entries of records that `there` (by stamp)
// says are gone forgotten; the file is written only when it changes. A
// damaged file is left as it is. OUT: why, on failure ("CALVORA.TEL line 3:
// ...; it is left as it is, and these numbers' types are not kept").
bool UpdateTelTypes(std::span<const WrittenTel> written, const std::function<bool(const std::string&)>& there,
                    std::string& why);
// The same, the written numbers handed one at a time by `each` to the
// function it is given (none held in a list).
using WrittenTels = std::function<void(const std::function<void(const WrittenTel&)>& put)>;
bool UpdateTelTypes(const WrittenTels& each, const std::function<bool(const std::string&)>& there,
                    std::string& why);

// The TYPE values of one TEL line as the book keeps them (see above); empty
// when it has none other than "pref". `params` as ContentLine holds them.
std::string TelTypesOf(const std::vector<std::pair<std::string, std::string>>& params);
// True when `types` is a valid types field.
bool ValidTelTypes(std::string_view types);

// The types to write for Text6 and Text7 of `n`: the kept ones, else the
// defaults. `book` may be null (defaults only).
std::array<std::string, 2> TelTypesToWrite(const TelTypes* book, const NameRecord& n);

}  // namespace calvora::interchange
