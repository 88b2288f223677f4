/*
 * Supplies the default behaviour of record lists and the text order of sorted ones. The hooks work
 * on the collection behind items(), and display, width, type-ahead and sorting all rest on
 * ItemText, which a list must override. A collection error in either list class ends the program.
 */
#include "shell/record_list.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/cp437.h"
#include "tui/message_box.h"
#include "tui/objstream.h"

namespace calvora::shell {

std::unique_ptr<tui::Object> RecordHooks::NewItem(tui::Point origin) {
  (void)origin;
  return nullptr;
}

std::unique_ptr<tui::Object> RecordHooks::RemoveItem(tui::Object* item) { return items().remove(item); }

void RecordHooks::EditItem(tui::Point origin, tui::Object* item) {
  (void)origin;
  (void)item;
}

std::string RecordHooks::ItemText(const tui::Object* item, int width) const {
  (void)item;
  (void)width;
  throw std::logic_error("a record list without its ItemText");
}

void RecordHooks::LoadItems() {}

// Cuts the text even if ItemText ignored the width; a negative maxWidth leaves it whole.
std::string RecordHooks::itemText(int index, int maxWidth) const {
  std::string t = ItemText(items().at(index), maxWidth);
  if (maxWidth >= 0 && t.size() > static_cast<size_t>(maxWidth)) t.resize(maxWidth);
  return t;
}

int RecordHooks::LongestText() const {
  size_t longest = 0;
  const tui::Collection& c = items();
  for (int i = 0; i < c.count(); ++i) longest = std::max(longest, itemText(i, 255).size());
  return static_cast<int>(longest);
}

std::string RecordHooks::SortKey(const tui::Object* item) const { return ItemText(item, 255); }

namespace {

std::string UpperKey(std::string text) {
  for (char& c : text) c = static_cast<char>(cp437UpperCase(static_cast<uint8_t>(c)));
  return text;
}

}  // namespace

// Scans the whole list, so the items need not be in SortKey order. The smallest key not below the
// text wins, the first one on a tie; if there is none, the greatest key does. With ADAMS, CLARK,
// BAKER, "b" gives 2 and "z" gives 1. An empty list gives 0.
int RecordHooks::TypeAheadIndex(const std::string& text) const {
  const tui::Collection& c = items();
  const std::string want = UpperKey(text);
  int best = -1, greatest = 0;
  std::string best_key, greatest_key;
  for (int i = 0; i < c.count(); ++i) {
    std::string key = UpperKey(SortKey(c.at(i)));
    if (i == 0 || key > greatest_key) {
      greatest = i;
      greatest_key = key;
    }
    // Must follow the greatest-key test, because key is moved from here.
    if (key >= want && (best < 0 || key < best_key)) {
      best = i;
      best_key = std::move(key);
    }
  }
  return best >= 0 ? best : greatest;
}

// Reading clears the flag, so a request is reported once.
bool RecordHooks::TakeReloadRequest() {
  bool wanted = reload_wanted_;
  reload_wanted_ = false;
  return wanted;
}

void RecordList::error(int code, int info) { CollectionErrorExit(code, info); }

void SortedRecordList::error(int code, int info) { CollectionErrorExit(code, info); }

int SortedRecordList::compare(const tui::Object& a, const tui::Object& b) const {
  return ItemText(&a, 255).compare(ItemText(&b, 255));
}

int SortedRecordList::SearchText(const std::string& text) const {
  int index = 0;
  searchBy([this, &text](const tui::Object& item) { return ItemText(&item, 255).compare(text); }, &index);
  int n = count();
  // A text beyond the last item can leave index at n, so it is held to the last item: 3 becomes 2
  // in a list of three.
  return n == 0 ? 0 : std::min(index, n - 1);
}

// The base load is named explicitly to keep the stored order; the duplicates flag follows the
// items in the stream and is applied only if it was read well.
void SortedRecordList::LoadInStreamOrder(tui::ObjStream& s) {
  tui::Collection::load(s);
  const bool duplicates = s.getBool();
  if (s.ok()) setDuplicates(duplicates);
}

std::string CollectionErrorText(int code, int info) {
  return "Collection Error " + std::to_string(code) + ":" + std::to_string(info);
}

void CollectionErrorExit(int code, int info) {
  tui::messageBox(CollectionErrorText(code, info), tui::mfInformation | tui::mfOKCancel);
  // Either button ends the program; code -1 gives exit code 213.
  std::exit(212 - code);
}

}  // namespace calvora::shell
