#include "interchange/vcard_merge.h"

#include <vector>

#include "interchange/content_line.h"
#include "interchange/planner_text.h"
#include "interchange/vcard_writer.h"

namespace calvora::interchange {
namespace {

// A content line as it stands in the file: its physical lines, and its
// name in upper case without a group.
struct RawLine {
  std::string text;  // with its line ends
  std::string name;
  std::string head;  // name and parameters, up to the first ':' outside quotes
  std::string value;
};

RawLine Split(std::string text) {
  RawLine l;
  std::string unfolded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      if (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) ++i;
      continue;
    }
    unfolded += text[i];
  }
  bool quoted = false;
  size_t colon = std::string::npos;
  for (size_t i = 0; i < unfolded.size() && colon == std::string::npos; ++i) {
    if (unfolded[i] == '"') quoted = !quoted;
    if (unfolded[i] == ':' && !quoted) colon = i;
  }
  l.head = unfolded.substr(0, colon);
  l.value = colon == std::string::npos ? "" : unfolded.substr(colon + 1);
  std::string name = l.head.substr(0, l.head.find(';'));
  if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(0, dot + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  l.name = name;
  l.text = std::move(text);
  return l;
}

std::vector<RawLine> Lines(std::string_view text) {
  std::vector<RawLine> lines;
  size_t pos = 0;
  std::string current;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view physical = text.substr(pos, next - pos);
    bool continues = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    if (!continues && !current.empty()) lines.push_back(Split(std::move(current)));
    if (!continues) current.clear();
    current += physical;
    pos = next;
  }
  if (!current.empty()) lines.push_back(Split(std::move(current)));
  for (RawLine& l : lines) {
    if (!l.text.ends_with('\n')) l.text += "\r\n";
  }
  return lines;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Preferred(const RawLine& l) { return Upper(l.head).find("PREF") != std::string::npos; }

// The number of a TEL line as the planner's field holds it.
std::string Number(const RawLine& l) {
  std::string number = Unescape(l.value);
  if (number.rfind("tel:", 0) == 0) number.erase(0, 4);
  TextCounts counts;
  return ToPlannerText(number, 12, counts);
}

class CardMerge {
 public:
  CardMerge(std::vector<RawLine> card, std::vector<RawLine> fresh)
      : card_(std::move(card)), fresh_(std::move(fresh)) {}

  // Every line `name` replaced by the fresh card's lines of that name.
  void Replace(const std::string& name) {
    size_t at = Remove(name);
    for (const RawLine& f : fresh_) {
      if (f.name == name) card_.insert(card_.begin() + static_cast<long>(at++), f);
    }
  }

  // The address the card was read from replaced by the fresh one (or added,
  // or removed when the fresh card has none).
  void ReplaceAddress() {
    size_t at = card_.size() - 1, first = card_.size();
    for (size_t i = 0; i < card_.size(); ++i) {
      if (card_[i].name != "ADR") continue;
      if (first == card_.size()) first = i;
      if (Preferred(card_[i]) && at == card_.size() - 1) at = i;
    }
    if (at == card_.size() - 1 && first != card_.size()) at = first;
    if (at != card_.size() - 1) card_.erase(card_.begin() + static_cast<long>(at));
    for (const RawLine& f : fresh_) {
      if (f.name == "ADR") card_.insert(card_.begin() + static_cast<long>(at), f);
    }
  }

  // The TEL holding `old` given `now` (its parameters kept), or added as
  // the fresh card writes it, or removed.
  void ReplaceNumber(const std::string& old, const std::string& now) {
    for (size_t i = 0; !old.empty() && i < card_.size(); ++i) {
      if (card_[i].name != "TEL" || Number(card_[i]) != old) continue;
      if (now.empty()) {
        card_.erase(card_.begin() + static_cast<long>(i));
      } else {
        card_[i] = Split(Fold(card_[i].head + ":" + Escape(ToOutsideText(now))));
      }
      return;
    }
    for (const RawLine& f : fresh_) {
      if (f.name == "TEL" && !now.empty() && Number(f) == now) {
        card_.insert(card_.end() - 1, f);
        return;
      }
    }
  }

  std::string Text() const {
    std::string out;
    for (const RawLine& l : card_) out += l.text;
    return out;
  }

 private:
  // Removes the lines `name`; returns where the first was (else before END).
  size_t Remove(const std::string& name) {
    size_t at = card_.size() - 1;
    for (size_t i = card_.size(); i-- > 0;) {
      if (card_[i].name != name) continue;
      card_.erase(card_.begin() + static_cast<long>(i));
      at = i;
    }
    return std::min(at, card_.size() - 1);
  }

  std::vector<RawLine> card_;
  std::vector<RawLine> fresh_;
};

}  // namespace

bool MergeVCard(std::string_view existing, const NameRecord& before, const NameRecord& now, std::string_view uid,
                std::string& out) {
  std::vector<RawLine> card = Lines(existing);
  std::string version;
  size_t begins = 0;
  for (const RawLine& l : card) {
    if (l.name == "BEGIN") ++begins;
    if (l.name == "VERSION") version = l.value;
  }
  if (card.size() < 2 || begins != 1 || card.front().name != "BEGIN" || card.back().name != "END" ||
      (version != "3.0" && version != "4.0")) {
    return false;
  }
  CardMerge merge(std::move(card),
                  Lines(WriteVCard(now, uid, version == "4.0" ? VCardVersion::k40 : VCardVersion::k30)));
  if (before.Name() != now.Name() || before.SortName() != now.SortName()) {
    merge.Replace("FN");
    merge.Replace("N");
  }
  if (before.Text1() != now.Text1()) merge.Replace("ORG");
  bool address = false;
  for (int t = 2; t <= 5; ++t) address = address || before.FreeText(t) != now.FreeText(t);
  if (address) merge.ReplaceAddress();
  for (int t = 6; t <= 7; ++t) {
    if (before.FreeText(t) != now.FreeText(t)) merge.ReplaceNumber(before.FreeText(t), now.FreeText(t));
  }
  out = merge.Text();
  return true;
}

}  // namespace calvora::interchange
