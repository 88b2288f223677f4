// Reads vCards (2.1, 3.0 and 4.0; RFC 2426 / RFC 6350, UTF-8) into NAMES
// records. The seven free texts of a name are read as:
//   Text1 organisation (ORG, first component)
//   Text2 street, Text3 city, Text4 state, Text5 postal code (the first ADR,
//         or the one marked preferred)
//   Text6 telephone (the list shows it), Text7 a second telephone (TEL:
//         the preferred first, then the work number, then in file order)
// FN -> Name (from N's given and family names when FN is missing); N ->
// SortName as "family, given" (only the family name when there is no given
// name). A card without VERSION is read as 3.0.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "interchange/input_fault.h"
#include "interchange/planner_text.h"
#include "records/name_record.h"

namespace calvora::interchange {

struct ReadName {
  NameRecord record;  // Stamp empty, Tag "CMP"
  std::string uid;
  size_t line = 0;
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

}  // namespace calvora::interchange
