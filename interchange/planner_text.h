// Texts between the outside world (UTF-8, or Latin-1 on request) and the
// planner's fields (CP437 bytes, each field with its own maximum length).
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvora::interchange {

// What the conversions of one file changed: texts cut to their field,
// texts with characters CP437 lacks given their nearest ASCII form (ř r,
// ő o, “ ” ", – -), and texts with characters nothing fits, shown as "?".
struct TextCounts {
  size_t cut = 0;
  size_t replaced = 0;
  size_t unknown = 0;
  // What each item lost, by the line it begins on (set `line` before its
  // texts are converted): fields cut, with what was kept, and properties
  // the planner has no field for. Items that lost nothing have no note.
  // The note of the item being read is gathered in `note`; once the next
  // item's first loss comes (or EndItemNotes is called) it becomes a line
  // of `notes`.
  struct ItemNote {
    size_t line = 0;
    std::string cuts;  // "Topic kept as \"...\"", several joined by "; "
    std::vector<std::pair<std::string, size_t>> not_carried;  // property -> times, in the order met
  };
  size_t line = 0;
  ItemNote note;
  std::string notes;  // "LINE: TEXT\n" an item, TEXT as ItemNoteText gives it
  std::map<std::string, size_t> not_carried;  // over the whole file
};

// Notes that the current item's property `name` has no field.
void NoteNotCarried(TextCounts& counts, const std::string& name);
// The item note's one line: "Topic kept as "..."; not carried: 2 ATTENDEE"
// (the properties in alphabetical order).
std::string ItemNoteText(const TextCounts::ItemNote& note);
// Ends the note of the item being read: `notes` then holds every note.
void EndItemNotes(TextCounts& counts);

// A UTF-8 text as at most `max` CP437 characters. Line breaks and tabs become
// blanks, other control characters are dropped.
// A text cut to its field is noted under `field` (when given) with what was
// kept.
std::string ToPlannerText(std::string_view utf8, size_t max, TextCounts& counts, std::string_view field = {});
// The same into `out` (its buffer used again).
void ToPlannerText(std::string& out, std::string_view utf8, size_t max, TextCounts& counts,
                   std::string_view field = {});

// A CP437 field as UTF-8.
std::string ToOutsideText(std::string_view cp437);

// The 1-based line of the first byte that is not part of well-formed UTF-8;
// 0 when all of `bytes` is UTF-8.
size_t FirstNonUtf8Line(std::string_view bytes);

// Latin-1 (ISO 8859-1) bytes as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace calvora::interchange
