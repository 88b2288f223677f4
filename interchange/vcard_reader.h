// Reads vCards (2.1, 3.0 and 4.0; RFC 2426 / RFC 6350, UTF-8) into NAMES
// records. The seven free texts of a name are read as:
//   Text1 organisation (ORG, first component)
//   Text2 street, Text3 city, Text4 state, Text5 postal code (the first ADR,
//         or the one marked preferred)
//   Text6 telephone (work), Text7 telephone 2 (home), as the names dialog
//         labels them: the first work TEL in Text6 and the first home TEL in
//         Text7 (the preferred before the others), any other filling what is
//         free, the preferred first, then in file order; each number's TYPE
//         values go with it (tel_types.h keeps them for the export)
// FN -> Name (from N's given and family names when FN is missing); N ->
// SortName as "family, given" (only the family name when there is no given
// name). A card without VERSION is read as 3.0.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/input_fault.h"
#include "interchange/line_source.h"
#include "interchange/planner_text.h"
#include "records/name_record.h"

namespace calvora::interchange {

struct ReadName {
  NameRecord record;  // Stamp empty, Tag "CMP"
  std::string uid;
  size_t line = 0;
  // The TYPE values of Text6 and Text7 as tel_types.h keeps them ("" none).
  std::array<std::string, 2> tel_types;
};

struct CardContent {
  std::vector<ReadName> names;
  TextCounts counts;
  // Cards left out, each with its line and why (a card without a name): the
  // others are read and imported all the same.
  std::vector<InputFault> skipped;
};

// Returns false when `faults` received any (nothing is then to be written).
bool ReadVCards(std::string_view utf8, CardContent& content, std::vector<InputFault>& faults);
// The same, the lines taken from `lines` as they come.
bool ReadVCards(LineSource& lines, CardContent& content, std::vector<InputFault>& faults);

}  // namespace calvora::interchange
