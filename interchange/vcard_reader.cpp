#include "interchange/vcard_reader.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <set>
#include <span>
#include <utility>

#include "interchange/content_line.h"
#include "interchange/tel_types.h"

namespace calvora::interchange {
namespace {

bool Preferred(const ContentLine* l) { return l->HasParam("TYPE", "PREF") || !l->Param("PREF").empty(); }
bool Work(const ContentLine* l) { return l->HasParam("TYPE", "WORK"); }
bool Home(const ContentLine* l) { return l->HasParam("TYPE", "HOME"); }

// The content lines of one card, from BEGIN:VCARD to END:VCARD.
class CardReader {
 public:
  CardReader(CardContent& content, std::vector<InputFault>& faults) : content_(content), faults_(faults) {}

  bool Read(std::span<const ContentLine> card) {
    // Read in place; taken out again when the card is not one.
    ReadName& n = content_.names.emplace_back();
    n.line = card.front().line;
    n.record = NameRecord::Blank("");
    const ContentLine* version = nullptr;
    const ContentLine* fn = nullptr;
    const ContentLine* name = nullptr;
    const ContentLine* org = nullptr;
    std::vector<const ContentLine*>& adrs = adrs_;
    std::vector<const ContentLine*>& tels = tels_;
    adrs.clear();
    tels.clear();
    using namespace std::string_view_literals;
    for (const ContentLine& l : card) {
      const std::string_view p = l.name;  // compared by length first
      if (p == "VERSION"sv) version = &l;
      if (p == "FN"sv && fn == nullptr) fn = &l;
      if (p == "N"sv && name == nullptr) name = &l;
      if (p == "ORG"sv && org == nullptr) org = &l;
      if (p == "ADR"sv) adrs.push_back(&l);
      if (p == "TEL"sv) tels.push_back(&l);
      if (p == "UID"sv) n.uid = Unescape(l.value);
    }
    // A card without VERSION (some address books write none) is read as 3.0.
    if (version != nullptr && version->value != "2.1" && version->value != "3.0" && version->value != "4.0") {
      content_.names.pop_back();
      return Fault(version->line, "vCard version " + version->value + " is not 2.1, 3.0 or 4.0");
    }
    std::vector<std::string>& parts = parts_;
    Components(name != nullptr ? std::string_view(name->value) : std::string_view(), parts);
    if (name == nullptr) parts.clear();
    parts.resize(std::max<size_t>(parts.size(), 2));
    const std::string &family = parts[0], &given = parts[1];
    std::string& full = full_;
    full.clear();
    if (fn != nullptr) AppendUnescaped(full, fn->value);
    if (full.empty()) Join(full, given, " ", family);
    if (full.empty()) {
      content_.skipped.push_back({n.line, "the card has neither FN nor N; skipped"});
      content_.names.pop_back();
      return true;
    }
    content_.counts.line = n.line;
    n.record.SetName(Text(full, NameRecord::kNameMax, "Name"));
    std::string& sort = full_;
    sort.clear();
    Join(sort, family, ", ", given);
    n.record.SetSortName(Text(sort, NameRecord::kSortNameMax, "Sort name"));
    if (org != nullptr) {
      Components(org->value, org_);
      n.record.SetFreeText(1, Text(org_[0], 50, "Organisation"));
    }
    if (!adrs.empty()) {
      // The first preferred address, else the first.
      const auto preferred = std::find_if(adrs.begin(), adrs.end(), Preferred);
      std::vector<std::string>& a = adr_;
      Components((preferred != adrs.end() ? *preferred : adrs[0])->value, a);
      a.resize(std::max<size_t>(a.size(), 7));
      // pobox; extended; street; locality; region; postal code; country
      std::string& street = full_;
      street.clear();
      Join(street, a[2], ", ", a[1]);
      for (int t = 2; t <= 5; ++t) {
        const std::string& v = t == 2 ? street : a[t];
        static constexpr const char* kLabels[] = {"", "", "Street", "City", "State", "Postal code"};
        n.record.SetFreeText(t, Text(v, NameRecord::kTextMax[t - 1], kLabels[t]));
      }
    }
    // Where the names dialog's labels say: work in Text6, home in Text7;
    // the others, the preferred first, fill what is free.
    std::stable_partition(tels.begin(), tels.end(), Preferred);
    const ContentLine* slot[2] = {};
    std::vector<const ContentLine*>& rest = rest_;
    rest.clear();
    for (const ContentLine* t : tels) {
      if (slot[0] == nullptr && Work(t)) {
        slot[0] = t;
      } else if (slot[1] == nullptr && Home(t) && !Work(t)) {
        slot[1] = t;
      } else {
        rest.push_back(t);
      }
    }
    for (const ContentLine* t : rest) {
      if (slot[0] == nullptr || slot[1] == nullptr) (slot[0] == nullptr ? slot[0] : slot[1]) = t;
    }
    // The names list shows Text6 only: a lone number goes there whatever its
    // type (the type it came with is kept, so it goes out the same).
    if (slot[0] == nullptr) std::swap(slot[0], slot[1]);
    for (int i = 0; i < 2; ++i) {
      if (slot[i] == nullptr) continue;
      std::string& number = full_;
      number.clear();
      AppendUnescaped(number, slot[i]->value);
      if (number.starts_with("tel:")) number.erase(0, 4);
      n.record.SetFreeText(6 + i, Text(number, 12, i == 0 ? "Telephone" : "Telephone 2"));
      n.tel_types[static_cast<size_t>(i)] = TelTypesOf(slot[i]->params);
    }
    NoteWhatIsNotCarried(card, tels.size(), adrs.size());
    return true;
  }

 private:
  bool Fault(size_t line, std::string text) {
    faults_.push_back({line, std::move(text)});
    return false;
  }
  // "a SEP b", or the one of them that is not empty.
  static void Join(std::string& out, const std::string& a, std::string_view sep, const std::string& b) {
    out += a;
    if (!a.empty() && !b.empty()) out += sep;
    out += b;
  }
  // The planner's form of `utf8`, valid until the next call.
  const std::string& Text(const std::string& utf8, size_t max, std::string_view field) {
    ToPlannerText(text_, utf8, max, content_.counts, field);
    return text_;
  }

  // What of the card no field holds: other properties, and the telephones
  // and addresses beyond those taken.
  void NoteWhatIsNotCarried(std::span<const ContentLine> card, size_t tels, size_t adrs) {
    static constexpr std::string_view kCarried[] = {"BEGIN", "END", "VERSION", "FN",  "N",
                                                    "ORG",   "UID", "PRODID",  "REV", "ADR", "TEL"};
    for (const ContentLine& l : card) {
      if (std::find(std::begin(kCarried), std::end(kCarried), l.name) == std::end(kCarried)) {
        NoteNotCarried(content_.counts, l.name);
      }
    }
    for (size_t i = 2; i < tels; ++i) NoteNotCarried(content_.counts, "TEL");
    for (size_t i = 1; i < adrs; ++i) NoteNotCarried(content_.counts, "ADR");
  }

  CardContent& content_;
  std::vector<InputFault>& faults_;
  // Used again from card to card.
  std::vector<const ContentLine*> adrs_, tels_, rest_;
  std::vector<std::string> parts_, org_, adr_;
  std::string full_, text_;
};

}  // namespace

// Cards are read as their lines come: only one card's lines are held.
bool ReadVCards(std::string_view utf8, CardContent& content, std::vector<InputFault>& faults) {
  TextLines lines(utf8);
  return ReadVCards(lines, content, faults);
}

bool ReadVCards(LineSource& lines, CardContent& content, std::vector<InputFault>& faults) {
  CardReader reader(content, faults);
  // The lines of the card being read are card[0, used): the elements keep
  // their buffers from card to card.
  std::vector<ContentLine> card;
  size_t used = 0;
  const auto keep = [&](ContentLine& l) {
    if (used == card.size()) card.emplace_back();
    std::swap(card[used++], l);
  };
  bool open = false, any = false;
  size_t before = faults.size();
  const auto take = [&](ContentLine&& l) {
    any = true;
    const bool vcard = (l.name == "BEGIN" || l.name == "END") && l.value.size() == 5 &&
                       std::equal(l.value.begin(), l.value.end(), "VCARD", [](char a, char b) {
                         return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
                       });
    const bool begin = vcard && l.name == "BEGIN", end = vcard && l.name == "END";
    if (begin) {
      if (open) {
        faults.push_back({l.line, "BEGIN:VCARD inside a card"});
        return false;
      }
      open = true;
      used = 0;
      keep(l);
      return true;
    }
    if (!open) {
      faults.push_back({l.line, "a line outside BEGIN:VCARD ... END:VCARD"});
      return false;
    }
    if (end) {
      open = false;
      reader.Read(std::span<const ContentLine>(card.data(), used));
      return true;
    }
    keep(l);
    return true;
  };
  if (!ReadContentLines(lines, take, faults)) return false;
  if (!any) {
    faults.push_back({0, "the file is empty"});
    return false;
  }
  if (open) faults.push_back({card.front().line, "BEGIN:VCARD is never ended"});
  return faults.size() == before;
}

}  // namespace calvora::interchange
