/*
 * Turns records into vCard text as CRLF-ended property lines collected in one string. Card builds
 * a card; the two public functions differ in where the UID comes from, the record's Stamp for a
 * list or the caller for a single card. Record texts pass through Out before the separating
 * semicolons are joined on, so a semicolon inside a value is escaped while the structural ones
 * stay bare. Fold comes last, on the assembled line.
 */
#include "interchange/vcard_writer.h"

#include <algorithm>
#include <array>

#include "interchange/content_line.h"
#include "interchange/planner_text.h"
#include "interchange/record_uid.h"

namespace calvora::interchange {
namespace {

std::string Out(const std::string& cp437) { return Escape(ToOutsideText(cp437)); }

// N's family and given names, read back from the sort name as the import
// writes it ("family, given"); a sort name without ", " is the family name.
std::string NameField(const NameRecord& n) {
  const std::string sort = n.SortName().empty() ? n.Name() : n.SortName();
  const size_t comma = sort.find(", ");
  // The trailing ";" stands for an empty given name, so the number of components is the same as
  // with a comma.
  if (comma == std::string::npos) return Out(sort) + ";";
  return Out(sort.substr(0, comma)) + ";" + Out(sort.substr(comma + 2));
}

// The parameters of a TEL with `types` (tel_types.h): 3.0 writes "pref"
// among the types, 4.0 as PREF=1 and the value as text.
std::string TelParams(const std::string& types, bool v4) {
  if (!v4) return ";TYPE=" + types;
  std::string kinds;
  bool pref = false;
  // "work,voice,pref" (15 characters) gives starts 0, 5 and 11; the last piece finds no comma, so
  // end is 15 and start 16 stops the loop. For 4.0 the result is
  // ";TYPE=work,voice;PREF=1;VALUE=text".
  for (size_t start = 0; start <= types.size();) {
    size_t end = std::min(types.find(',', start), types.size());
    std::string t = types.substr(start, end - start);
    if (t == "pref") {
      pref = true;
    } else {
      kinds += (kinds.empty() ? "" : ",") + t;
    }
    start = end + 1;
  }
  return ";TYPE=" + kinds + (pref ? ";PREF=1" : "") + ";VALUE=text";
}

std::string Card(const NameRecord& n, std::string_view uid, VCardVersion version, const TelTypes* kept) {
  bool v4 = version == VCardVersion::k40;
  std::string card = "BEGIN:VCARD\r\n";
  card += v4 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
  card += Fold("UID:" + std::string(uid));
  card += Fold("FN:" + Out(n.Name().empty() ? n.SortName() : n.Name()));
  card += Fold("N:" + NameField(n) + ";;;");
  if (!n.Text1().empty()) card += Fold("ORG:" + Out(n.Text1()));
  if (!(n.Text2() + n.Text3() + n.Text4() + n.Text5()).empty()) {
    card += Fold("ADR;TYPE=work:;;" + Out(n.Text2()) + ";" + Out(n.Text3()) + ";" + Out(n.Text4()) + ";" +
                 Out(n.Text5()) + ";");
  }
  // types[0] belongs to Text6 and types[1] to Text7, as the loop below pairs them.
  const std::array<std::string, 2> types = TelTypesToWrite(kept, n);
  for (int i = 0; i < 2; ++i) {
    const std::string number = n.FreeText(6 + i);
    if (!number.empty())
      card += Fold("TEL" + TelParams(types[static_cast<size_t>(i)], v4) + ":" + Out(number));
  }
  return card + "END:VCARD\r\n";
}

}  // namespace

std::string WriteVCards(std::span<const NameRecord> names, VCardVersion version, const TelTypes* kept) {
  std::string out;
  for (const NameRecord& n : names) out += Card(n, UidOfStamp(TableId::Names, n.Stamp()), version, kept);
  return out;
}

std::string WriteVCard(const NameRecord& name, std::string_view uid, VCardVersion version,
                       const TelTypes* kept) {
  return Card(name, uid, version, kept);
}

}  // namespace calvora::interchange
