/*
 * Keeps owned objects in a vector under a limit of its own, in insertion order or in the order of
 * compare(), and moves them to and from a stream. Insertions pass through atInsert(), which checks
 * the index and makes room; failures go to the virtual error(). That hook may return instead of
 * throwing, so callers test the result and leave the list unchanged. SortedCollection finds
 * positions by binary search, which needs the items to stay in order. TextCollection supplies the
 * comparison and a compact item form.
 */
#include "tui/collection.h"

#include <algorithm>
#include <cstring>

#include "tui/stream_kinds.h"

namespace calvora::tui {

CollectionError::CollectionError(int code, int info)
    : std::runtime_error("Collection Error " + std::to_string(code) + ":" + std::to_string(info)),
      code_(code),
      info_(info) {}

Collection::Collection(int limit, int delta)
    : limit_(std::clamp(limit, 0, kMaxCollectionSize)), delta_(std::max(delta, 0)) {
  items_.reserve(static_cast<size_t>(limit_));
}

void Collection::error(int code, int info) { throw CollectionError(code, info); }

void Collection::setLimit(int limit) {
  limit_ = std::clamp(limit, count(), kMaxCollectionSize);
  // The storage grows at least twofold, so a list that grows by its delta
  // one item at a time is still filled in linear time.
  const size_t want = static_cast<size_t>(limit_);
  // Capacity and limit_ differ: raising the limit from 10 to 15 reserves max(15, 20) = 20 slots,
  // while limit_ stays 15 and is what gets stored.
  if (items_.capacity() < want) items_.reserve(std::max(want, 2 * items_.capacity()));
}

bool Collection::check_index(int index, bool allow_end) const {
  int end = allow_end ? count() : count() - 1;
  if (index >= 0 && index <= end) return true;
  // The hook is not const because an override may record the error; the false below is reached
  // when it returns.
  const_cast<Collection*>(this)->error(coIndexError, index);
  return false;
}

bool Collection::make_room() {
  if (count() < limit_) return true;
  // A full list of 10 with delta 5 gets limit 15. At 16378 items the clamp leaves room for 2 more;
  // with delta 0, or at the maximum, nothing is gained and it is an overflow.
  setLimit(count() + delta_);
  if (count() < limit_) return true;
  error(coOverflow, count());
  return false;
}

Object* Collection::at(int index) const {
  return check_index(index, false) ? items_[static_cast<size_t>(index)].get() : nullptr;
}

int Collection::indexOf(const Object* item) const {
  for (int i = 0; i < count(); ++i) {
    if (items_[static_cast<size_t>(i)].get() == item) return i;
  }
  return -1;
}

void Collection::atInsert(int index, std::unique_ptr<Object> item) {
  // On refusal the item is still owned by the parameter and is destroyed on return.
  if (!check_index(index, true) || !make_room()) return;
  items_.insert(items_.begin() + index, std::move(item));
}

int Collection::insert(std::unique_ptr<Object> item) {
  int index = count();
  atInsert(index, std::move(item));
  // If error() returned, the count still equals index, which tells a refusal from an append.
  return index < count() ? index : -1;
}

void Collection::atPut(int index, std::unique_ptr<Object> item) {
  if (check_index(index, false)) items_[static_cast<size_t>(index)] = std::move(item);
}

std::unique_ptr<Object> Collection::atRemove(int index) {
  if (!check_index(index, false)) return nullptr;
  auto item = std::move(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  return item;
}

std::unique_ptr<Object> Collection::remove(const Object* item) {
  int index = indexOf(item);
  return index < 0 ? nullptr : atRemove(index);
}

std::vector<std::unique_ptr<Object>> Collection::removeAll() {
  std::vector<std::unique_ptr<Object>> out;
  out.swap(items_);
  // The swap left items_ without storage; the limit is unchanged, so its room is reserved again.
  items_.reserve(static_cast<size_t>(limit_));
  return out;
}

void Collection::pack() {
  std::erase_if(items_, [](const std::unique_ptr<Object>& p) { return p == nullptr; });
}

Object* Collection::firstThat(const std::function<bool(const Object*)>& test) const {
  // Empty slots are passed to the test as nullptr, so it must accept that. A match on an empty
  // slot looks the same as no match.
  for (const auto& p : items_) {
    if (test(p.get())) return p.get();
  }
  return nullptr;
}

Object* Collection::lastThat(const std::function<bool(const Object*)>& test) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (test(it->get())) return it->get();
  }
  return nullptr;
}

void Collection::forEach(const std::function<void(Object*)>& action) const {
  // The action must not insert or remove items, as that would invalidate the loop's iterators.
  for (const auto& p : items_) action(p.get());
}

void Collection::storeItem(ObjStream& s, const Object* item) const { s.writeObject(item); }

std::unique_ptr<Object> Collection::loadItem(ObjStream& s) { return s.readObject<Object>(); }

void Collection::store(ObjStream& s) const {
  s.putU16(static_cast<uint16_t>(count()));
  s.putU16(static_cast<uint16_t>(limit_));
  s.putU16(static_cast<uint16_t>(delta_));
  for (const auto& p : items_) storeItem(s, p.get());
}

void Collection::load(ObjStream& s) {
  int n = s.getU16();
  int limit = s.getU16();
  int delta = s.getU16();
  if (!s.ok()) return;
  // Widened to 64 bits before multiplying. A count of 5000 at 2 bytes each needs 10000 bytes left
  // in the stream; this is checked before anything is reserved, and a bad header leaves the
  // current items in place.
  uint64_t need = static_cast<uint64_t>(n) * static_cast<uint64_t>(minItemBytes());
  if (n > limit || limit > kMaxCollectionSize || delta > kMaxCollectionSize || need > s.bytes().remaining()) {
    s.fail(stError, siBadCount);
    return;
  }
  items_.clear();
  limit_ = limit;
  delta_ = delta;
  items_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n && s.ok(); ++i) {
    auto item = loadItem(s);
    // An item whose reading failed is dropped rather than added; the items read before it remain.
    if (s.ok()) items_.push_back(std::move(item));
  }
}

bool SortedCollection::searchBy(const std::function<int(const Object&)>& item_vs_key, int* index) const {
  int lo = 0;
  int hi = count();
  bool found = false;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    const Object* item = items_[static_cast<size_t>(mid)].get();
    int c = item ? item_vs_key(*item) : -1;
    if (c < 0) {
      lo = mid + 1;
    } else {
      if (c == 0) found = true;
      // The search goes on to the left after a match, so index ends at the first of equal items.
      // For "grape" in apple, fig, kiwi, pear: kiwi sets hi to 2, fig sets lo to 2, and index is
      // 2. An empty slot counts as ordering before the key.
      hi = mid;
    }
  }
  *index = lo;
  return found;
}

bool SortedCollection::search(const Object& key, int* index) const {
  return searchBy([&](const Object& item) { return compare(item, key); }, index);
}

int SortedCollection::insert(std::unique_ptr<Object> item) {
  if (!item) return -1;
  int index = 0;
  bool found = search(*item, &index);
  if (found && !duplicates_) return -1;
  while (index < count() && items_[static_cast<size_t>(index)] &&
         compare(*items_[static_cast<size_t>(index)], *item) == 0) {
    ++index;  // after equal items: insertion keeps arrival order among equals
  }
  // The count is compared because the position may be in the middle, where index < count() holds
  // even after a refusal. The item is compared above, before it is moved away.
  int before = count();
  atInsert(index, std::move(item));
  return count() > before ? index : -1;
}

int SortedCollection::indexOf(const Object* item) const {
  if (item == nullptr) return -1;
  int index = 0;
  // Reads the item's contents, so the pointer must be to a live object. Equal items are then told
  // apart by address; the linear search covers an item the ordered search misses, such as one
  // changed after insertion.
  if (!search(*item, &index)) return Collection::indexOf(item);
  for (int i = index; i < count(); ++i) {
    const Object* p = items_[static_cast<size_t>(i)].get();
    if (p == item) return i;
    if (p == nullptr || compare(*p, *item) != 0) break;
  }
  return Collection::indexOf(item);
}

void SortedCollection::store(ObjStream& s) const {
  Collection::store(s);
  s.putBool(duplicates_);
}

void SortedCollection::load(ObjStream& s) {
  Collection::load(s);
  // The flag follows the items, so whether equal neighbors are allowed is known only after they
  // are read; the order check has to come last.
  duplicates_ = s.getBool();
  if (!s.ok()) return;
  for (int i = 1; i < count(); ++i) {
    const Object* a = items_[static_cast<size_t>(i - 1)].get();
    const Object* b = items_[static_cast<size_t>(i)].get();
    int c = (a && b) ? compare(*a, *b) : -1;
    if (c > 0 || (c == 0 && !duplicates_)) {
      s.fail(stError, siBadValue);
      return;
    }
  }
}

int TextCollection::compare(const Object& a, const Object& b) const {
  const auto& x = static_cast<const TextItem&>(a).text;
  const auto& y = static_cast<const TextItem&>(b).text;
  // std::string compares characters as unsigned, so bytes from 0x80 up sort after ASCII.
  return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

const std::string& TextCollection::textAt(int index) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kEmpty;
  const auto* item = static_cast<const TextItem*>(at(index));
  return item ? item->text : kEmpty;
}

bool TextCollection::find(const std::string& text, int* index) const {
  TextItem key(text);
  return search(key, index);
}

void TextCollection::storeItem(ObjStream& s, const Object* item) const {
  // An empty slot is written as an empty text and comes back as a TextItem, not as nullptr.
  s.writeText(item ? static_cast<const TextItem*>(item)->text : std::string());
}

std::unique_ptr<Object> TextCollection::loadItem(ObjStream& s) {
  return std::make_unique<TextItem>(s.readText());
}

void RegisterCollectionKinds(StreamRegistry& registry) {
  registry.add<Object, TextCollection>(
      kTextCollectionKind, "TextCollection", [](ObjStream& s, TextCollection& c) { c.load(s); },
      [](ObjStream& s, const TextCollection& c) { c.store(s); });
}

}  // namespace calvora::tui
