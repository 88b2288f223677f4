// Writes NAMES records as vCards, version 3.0 (RFC 2426) or 4.0 (RFC 6350),
// UTF-8 with CRLF lines folded at 75 octets. The free texts as in
// vcard_reader.h: ORG Text1; ADR;TYPE=work ;;Text2;Text3;Text4;Text5; (when
// any is set); TEL Text6 and TEL Text7, each with the types it was imported
// with (tel_types.h, while the field holds that number), else as the names
// dialog labels them: TYPE=work,voice,pref and TYPE=home,voice (always a
// type: address books that keep a number only by its kind keep both). UID
// from the Stamp; FN the Name (the SortName when the Name is empty); N the
// family and given names from the SortName "family, given" as the import
// writes it (a SortName without ", " is the family name).
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "interchange/tel_types.h"
#include "records/name_record.h"

namespace calvora::interchange {

enum class VCardVersion { k30, k40 };

// `kept` the telephones' types kept at import (null: the defaults).
std::string WriteVCards(std::span<const NameRecord> names, VCardVersion version,
                        const TelTypes* kept = nullptr);

// One card with `uid` as its UID (a vdir item).
std::string WriteVCard(const NameRecord& name, std::string_view uid, VCardVersion version,
                       const TelTypes* kept = nullptr);

}  // namespace calvora::interchange
