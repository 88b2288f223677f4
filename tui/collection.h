// Collections: ordered lists of owned objects, growing by a delta up to
// kMaxCollectionSize; sorted collections keep their items in the order of
// compare(). Both are streamable.
//
// Stored form (after the registration number of the collection's kind):
//   offset  size  meaning
//   0       2     count
//   2       2     limit (capacity), count <= limit <= kMaxCollectionSize
//   4       2     delta (growth step)
//   6       ...   count items, each through storeItem (default: an object)
//   sorted collections add, after the items:
//   +0      1     duplicates allowed (0 or 1)
//
// A bad index or growing past kMaxCollectionSize calls error(coIndexError,
// index) or error(coOverflow, count); by default that throws CollectionError.
// An application overrides error() to tell the user and end.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tui/objstream.h"
#include "tui/stream_object.h"

namespace calvora::tui {

inline constexpr int kMaxCollectionSize = 16380;
inline constexpr int coIndexError = -1;
inline constexpr int coOverflow = -2;

class CollectionError : public std::runtime_error {
 public:
  CollectionError(int code, int info);
  int code() const { return code_; }
  int info() const { return info_; }

 private:
  int code_;
  int info_;
};

class Collection : public Object {
 public:
  explicit Collection(int limit = 10, int delta = 5);
  ~Collection() override = default;

  int count() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  int limit() const { return limit_; }
  int delta() const { return delta_; }
  // Capacity; clamped to [count, kMaxCollectionSize].
  void setLimit(int limit);

  // The item at index; a bad index is an index error (nullptr if error() returns).
  Object* at(int index) const;
  // Position of item (by identity), -1 when absent.
  virtual int indexOf(const Object* item) const;
  // Inserts at index (0..count), moving later items up.
  void atInsert(int index, std::unique_ptr<Object> item);
  // Inserts where the collection's order puts it (at the end here). Returns
  // the position, or -1 when the item was refused (it is then destroyed).
  virtual int insert(std::unique_ptr<Object> item);
  // Replaces the item at index, destroying the old one.
  void atPut(int index, std::unique_ptr<Object> item);
  // Takes the item out without destroying it; later items move down.
  std::unique_ptr<Object> atRemove(int index);
  std::unique_ptr<Object> remove(const Object* item);
  void atFree(int index) { atRemove(index); }
  void free(const Object* item) { remove(item); }
  void freeAll() { items_.clear(); }
  // Takes every item out, in order.
  std::vector<std::unique_ptr<Object>> removeAll();
  // Drops empty slots (atPut with nullptr leaves one).
  void pack();

  Object* firstThat(const std::function<bool(const Object*)>& test) const;
  Object* lastThat(const std::function<bool(const Object*)>& test) const;
  void forEach(const std::function<void(Object*)>& action) const;

  virtual void error(int code, int info);

  virtual void store(ObjStream& s) const;
  virtual void load(ObjStream& s);

 protected:
  virtual void storeItem(ObjStream& s, const Object* item) const;
  // OUT: the item; returns false when the stream failed.
  virtual std::unique_ptr<Object> loadItem(ObjStream& s);
  // Least number of bytes one stored item takes (bounds the stored count).
  virtual int minItemBytes() const { return 2; }
  bool check_index(int index, bool allow_end) const;
  bool make_room();

  std::vector<std::unique_ptr<Object>> items_;

 private:
  int limit_;
  int delta_;
};

class SortedCollection : public Collection {
 public:
  explicit SortedCollection(int limit = 10, int delta = 5) : Collection(limit, delta) {}

  // < 0, 0, > 0 as a orders before, with, after b.
  virtual int compare(const Object& a, const Object& b) const = 0;
  // Binary search for key. OUT: index = position of the first equal item, or
  // where key would go. Returns whether an equal item was found.
  bool search(const Object& key, int* index) const;
  // The same with a comparison of an item against a key the caller holds
  // (< 0 when the item orders before the key).
  bool searchBy(const std::function<int(const Object&)>& item_vs_key, int* index) const;
  // In order; after equal items when duplicates are allowed, else an item
  // equal to one present is refused (-1).
  int insert(std::unique_ptr<Object> item) override;
  int indexOf(const Object* item) const override;

  bool duplicates() const { return duplicates_; }
  void setDuplicates(bool on) { duplicates_ = on; }

  // A stored list out of order is damaged: stError/siBadValue.
  void store(ObjStream& s) const override;
  void load(ObjStream& s) override;

 private:
  bool duplicates_ = false;
};

// One text as an item of a TextCollection.
class TextItem : public Object {
 public:
  TextItem() = default;
  explicit TextItem(std::string t) : text(std::move(t)) {}
  std::string text;
};

// Texts in byte order, stored as length-byte texts. Its items are TextItems
// (insert them through add()).
class TextCollection : public SortedCollection {
 public:
  explicit TextCollection(int limit = 10, int delta = 5) : SortedCollection(limit, delta) {}
  int compare(const Object& a, const Object& b) const override;
  int add(std::string text) { return insert(std::make_unique<TextItem>(std::move(text))); }
  // The text at index ("" after an index error that error() let pass).
  const std::string& textAt(int index) const;
  bool find(const std::string& text, int* index) const;

 protected:
  void storeItem(ObjStream& s, const Object* item) const override;
  std::unique_ptr<Object> loadItem(ObjStream& s) override;
  int minItemBytes() const override { return 1; }
};

// Registers TextCollection (kTextCollectionKind).
void RegisterCollectionKinds(StreamRegistry& registry);

}  // namespace calvora::tui
