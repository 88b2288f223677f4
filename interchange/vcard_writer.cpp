#include "interchange/vcard_writer.h"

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
  if (comma == std::string::npos) return Out(sort) + ";";
  return Out(sort.substr(0, comma)) + ";" + Out(sort.substr(comma + 2));
}

std::string Card(const NameRecord& n, std::string_view uid, VCardVersion version) {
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
  const char* value = v4 ? ";VALUE=text" : "";
  if (!n.Text6().empty()) {
    card +=
        Fold(std::string("TEL;TYPE=work,voice") + (v4 ? ";PREF=1" : ",pref") + value + ":" + Out(n.Text6()));
  }
  if (!n.Text7().empty()) {
    card += Fold(std::string("TEL;TYPE=home,voice") + value + ":" + Out(n.Text7()));
  }
  return card + "END:VCARD\r\n";
}

}  // namespace

std::string WriteVCards(std::span<const NameRecord> names, VCardVersion version) {
  std::string out;
  for (const NameRecord& n : names) out += Card(n, UidOfStamp(TableId::Names, n.Stamp()), version);
  return out;
}

std::string WriteVCard(const NameRecord& name, std::string_view uid, VCardVersion version) {
  return Card(name, uid, version);
}

}  // namespace calvora::interchange
