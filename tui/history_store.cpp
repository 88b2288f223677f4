/*
 * Keeps the texts of all ids in one list, newest first, with a running byte total that has to
 * follow each insertion and removal. The lookups walk the list and pick out one id.
 */
#include "tui/history_store.h"

#include <algorithm>

namespace calvora::tui {

HistoryStore& HistoryStore::global() {
  static HistoryStore store;
  return store;
}

void HistoryStore::add(uint8_t id, const std::string& text) {
  if (text.empty()) return;
  Entry e{id, text.substr(0, kHistoryTextMax)};
  // Refused before the list is touched; otherwise the loop below would empty the whole store.
  if (cost(e) > capacity_) return;
  // Compares the cut text, so two long texts with the same first 255 bytes count as one.
  auto same = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& x) { return x.id == e.id && x.text == e.text; });
  if (same != entries_.end()) {
    used_ -= cost(*same);
    entries_.erase(same);
  }
  used_ += cost(e);
  entries_.insert(entries_.begin(), std::move(e));
  while (used_ > capacity_) {
    used_ -= cost(entries_.back());
    entries_.pop_back();
  }
}

int HistoryStore::count(uint8_t id) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }));
}

std::string HistoryStore::text(uint8_t id, int index) const {
  if (index < 0) return {};
  for (const Entry& e : entries_) {
    // index falls only on entries of this id, so index 1 skips one match and returns the next.
    if (e.id == id && index-- == 0) return e.text;
  }
  return {};
}

std::vector<std::string> HistoryStore::texts(uint8_t id) const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) {
    if (e.id == id) out.push_back(e.text);
  }
  return out;
}

}  // namespace calvora::tui
