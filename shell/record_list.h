// The lists behind the browser windows: collections of owned items with the
// five hooks a record kind fills in (NewItem, RemoveItem, EditItem, ItemText,
// LoadItems). Both kinds are also the ListSource of their window's list box:
// the text of item i is ItemText(item i, width).
//
// RecordHooks carries the hooks; RecordList (a plain collection) and
// SortedRecordList (kept in the order of compare()) add them to the
// framework's two collections. The browser windows and pick fields work on
// RecordHooks, so either kind fits them.
//
// A failure inside the collection (index error -1, overflow -2) shows the
// information box "Collection Error <code>:<info>" with OK and Cancel and
// then ends the program with exit code 212 - code (213 or 214), through the
// exit chain, so that no table is left open.
//
// Stored form: the framework's collection (kinds 200 and 201).
#pragma once
#include <memory>
#include <string>

#include "tui/collection.h"
#include "tui/geometry.h"
#include "tui/list_source.h"

namespace calvora::shell {

inline constexpr int kRecordListLimit = 30;
inline constexpr int kRecordListDelta = 10;

class RecordHooks : public tui::ListSource {
 public:
  // The collection that holds the items.
  virtual tui::Collection& items() = 0;
  const tui::Collection& items() const { return const_cast<RecordHooks*>(this)->items(); }

  // --- the five hooks ---
  // A new item, made through an editor whose top-left corner is `origin`
  // (screen coordinates), and stored; nullptr when the user cancels.
  // Default: no item.
  virtual std::unique_ptr<tui::Object> NewItem(tui::Point origin);
  // Takes `item` out of the list (and, for a record kind, its record out of
  // the table). Returns the item when it still exists (the caller disposes
  // of it); nullptr when the kind disposed of it. Default: takes it out.
  virtual std::unique_ptr<tui::Object> RemoveItem(tui::Object* item);
  // Edits `item` through an editor at `origin` and stores the change.
  // Default: nothing.
  virtual void EditItem(tui::Point origin, tui::Object* item);
  // The one-line text of `item`, at most `width` characters. Every kind must
  // supply it: the default is a program error (std::logic_error).
  virtual std::string ItemText(const tui::Object* item, int width) const;
  // Empties the list and refills it from its table. Default: nothing.
  virtual void LoadItems();

  // --- ListSource ---
  int count() const override { return items().count(); }
  std::string itemText(int index, int maxWidth) const override;

  // The length of the longest ItemText at width 255 (0 for an empty list).
  int LongestText() const;

  // --- type-ahead ---
  // True when the list has a sort key that type-ahead searches; a window
  // over such a list sends every printable key there. Default: none.
  virtual bool HasSortKey() const { return false; }
  // The item's sort key. Default: its ItemText at width 255.
  virtual std::string SortKey(const tui::Object* item) const;
  // Where type-ahead lands for `text`: the item with the smallest sort key
  // not below it, letters compared in either case, the first in list order
  // among equals; the one with the greatest key when every key is below
  // it; 0 for an empty list. The list need not be in key order (a new line stays where it was
  // added until the next read).
  virtual int TypeAheadIndex(const std::string& text) const;

  // Set by a kind when its table refused a change, so the list no longer
  // shows the table: the window re-reads it (Reload) after the hook returns.
  void RequestReload() { reload_wanted_ = true; }
  // True once after RequestReload.
  bool TakeReloadRequest();

 private:
  bool reload_wanted_ = false;
};

class RecordList : public tui::Collection, public RecordHooks {
 public:
  explicit RecordList(int limit = kRecordListLimit, int delta = kRecordListDelta)
      : tui::Collection(limit, delta) {}
  tui::Collection& items() override { return *this; }
  using RecordHooks::items;
  int count() const override { return tui::Collection::count(); }
  void error(int code, int info) override;
};

class SortedRecordList : public tui::SortedCollection, public RecordHooks {
 public:
  // Equal keys are allowed: two records may order alike.
  explicit SortedRecordList(int limit = kRecordListLimit, int delta = kRecordListDelta)
      : tui::SortedCollection(limit, delta) {
    setDuplicates(true);
  }
  tui::Collection& items() override { return *this; }
  using RecordHooks::items;
  int count() const override { return tui::SortedCollection::count(); }
  void error(int code, int info) override;
  // Order of the items; default: byte order of ItemText at width 255.
  int compare(const tui::Object& a, const tui::Object& b) const override;
  // The position of the first item whose ItemText (width 255) is not below
  // `text`, clamped to the last item (0 for an empty list).
  int SearchText(const std::string& text) const;
  // Reads the stored form of the bare kind 201, which has no ItemText to
  // check the order with (a kind's list checks it in load()): the items stay
  // in the stream's order.
  void LoadInStreamOrder(tui::ObjStream& s);
  // Type-ahead uses the sorted collection's own search (SearchText).
  bool HasSortKey() const override { return true; }
  int TypeAheadIndex(const std::string& text) const override { return SearchText(text); }
};

// The collection-error box and the end of the program (exit code 212 - code).
[[noreturn]] void CollectionErrorExit(int code, int info);
// The box's text: "Collection Error " + code + ":" + info.
std::string CollectionErrorText(int code, int info);

}  // namespace calvora::shell
