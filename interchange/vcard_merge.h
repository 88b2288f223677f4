// A vCard file changed only where its record changed: the lines of one card
// (kept byte for byte, folds and all) with the properties of each changed
// field replaced by those WriteVCard gives, so that what the planner's
// record does not hold (e-mail, notes, birthdays, photos, further numbers
// and addresses) stays on the card:
//   Name, SortName  FN and N
//   Text1           ORG
//   Text2..Text5    the address the card was read from (the preferred ADR,
//                   else the first): replaced, added or removed
//   Text6, Text7    the TEL whose number was that field: its value replaced
//                   (its types kept), or a TEL added or removed
#pragma once
#include <string>
#include <string_view>

#include "records/name_record.h"

namespace calvora::interchange {

// `existing` (one card of version 3.0 or 4.0, read as `before`) changed to
// `now`. False when `existing` is not such a card. OUT: out.
bool MergeVCard(std::string_view existing, const NameRecord& before, const NameRecord& now, std::string_view uid,
                std::string& out);

}  // namespace calvora::interchange
