/*
 * Exercises collections from plain insertion to damaged streams. The first tests cover order,
 * ownership, growth and both ways an error can end: by exception and by a hook that returns. The
 * later ones use TextCollection for ordered search and duplicates, then compare its stored bytes
 * exactly and feed altered ones back.
 */
#include "tui/collection.h"

#include <gtest/gtest.h>

#include "tui/stream_kinds.h"

namespace calvora::tui {
namespace {

std::unique_ptr<Object> Text(const char* t) { return std::make_unique<TextItem>(t); }
// The cast is unchecked: the object must be a TextItem and not nullptr.
const std::string& TextOf(const Object* o) { return static_cast<const TextItem*>(o)->text; }

TEST(Collection, InsertRemoveKeepOrderAndOwnership) {
  Collection c(2, 2);
  c.insert(Text("a"));
  c.insert(Text("c"));
  c.atInsert(1, Text("b"));  // grows past the first limit by the delta
  EXPECT_EQ(c.count(), 3);
  EXPECT_EQ(c.limit(), 4);
  EXPECT_EQ(TextOf(c.at(1)), "b");
  Object* b = c.at(1);
  EXPECT_EQ(c.indexOf(b), 1);
  auto taken = c.remove(b);  // taken out, not destroyed
  EXPECT_EQ(taken.get(), b);
  // "c" has moved down from position 2 to fill the gap.
  EXPECT_EQ(TextOf(c.at(1)), "c");
  c.atPut(0, nullptr);
  // Must come before firstThat(), whose test would read through the empty slot left at 0.
  c.pack();
  EXPECT_EQ(c.count(), 1);
  EXPECT_EQ(c.firstThat([](const Object* o) { return TextOf(o) == "c"; }), c.at(0));
}

TEST(Collection, BadIndexAndOverflowAreCollectionErrors) {
  // One item fills the limit of 1. The cases share this list and rely on each failed call leaving
  // it unchanged; the overflow case expects the count to be 1 still.
  Collection c(1, 0);
  c.insert(Text("x"));
  struct Case {
    std::function<void()> op;
    int code;
    int info;
  };
  const Case cases[] = {
      {[&] { c.at(1); }, coIndexError, 1},
      {[&] { c.at(-1); }, coIndexError, -1},
      {[&] { c.atInsert(3, Text("y")); }, coIndexError, 3},
      {[&] { c.atRemove(5); }, coIndexError, 5},
      {[&] { c.insert(Text("y")); }, coOverflow, 1},  // delta 0: cannot grow
  };
  for (const auto& k : cases) {
    try {
      k.op();
      ADD_FAILURE() << "no error for code " << k.code;
    } catch (const CollectionError& e) {
      EXPECT_EQ(e.code(), k.code);
      EXPECT_EQ(e.info(), k.info);
    }
  }
  Collection full(kMaxCollectionSize, 10);
  // Empty slots count toward the size, so the maximum is reached without creating objects. The
  // delta is 10 here, so it is the maximum that stops the growth.
  for (int i = 0; i < kMaxCollectionSize; ++i) full.insert(nullptr);
  EXPECT_THROW(full.insert(nullptr), CollectionError);
  EXPECT_EQ(full.count(), kMaxCollectionSize);
}

TEST(Collection, AnErrorHookThatReturnsLeavesTheListAlone) {
  // Its error() returns, so the calls below have to report failure through nullptr. Index 0 is
  // already bad in an empty list.
  struct Quiet : Collection {
    int seen = 0;
    void error(int code, int) override { seen = code; }
  } c;
  EXPECT_EQ(c.at(0), nullptr);
  EXPECT_EQ(c.seen, coIndexError);
  EXPECT_EQ(c.atRemove(0), nullptr);
}

TEST(SortedCollection, KeepsOrderSearchesAndRefusesDuplicates) {
  TextCollection c;
  for (const char* t : {"pear", "apple", "fig", "apple", "kiwi"}) c.add(t);
  // The second "apple" is refused, leaving apple, fig, kiwi, pear.
  ASSERT_EQ(c.count(), 4);
  EXPECT_EQ(c.textAt(0), "apple");
  EXPECT_EQ(c.textAt(3), "pear");
  int index = -1;
  EXPECT_TRUE(c.find("fig", &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(c.find("grape", &index));
  EXPECT_EQ(index, 2);
  // This comparison treats texts from "k" on as equal, so both kiwi and pear match; the search
  // must report the first, kiwi.
  bool found = c.searchBy([](const Object& o) { return TextOf(&o).compare(0, 1, "k") < 0 ? -1 : 0; }, &index);
  EXPECT_TRUE(found);
  EXPECT_EQ(c.textAt(index), "kiwi");

  c.setDuplicates(true);
  auto second = std::make_unique<TextItem>("fig");
  // Taken before the move, since the list owns the object afterwards. indexOf() must tell it from
  // the equal "fig" at 1.
  Object* p = second.get();
  EXPECT_EQ(c.insert(std::move(second)), 2);  // after the equal item
  EXPECT_EQ(c.indexOf(p), 2);
}

TEST(SortedCollection, StreamRoundTripAndDamage) {
  StreamRegistry r;
  RegisterCollectionKinds(r);
  TextCollection c;
  // Added out of order, so the bytes below also show that sorted order is what gets stored.
  for (const char* t : {"b", "a", "c"}) c.add(t);
  MemoryStream m;
  ObjStream out(m, r);
  out.writeObject<Object>(&c);
  // kind 50, count 3, limit 10, delta 5, "a" "b" "c", no duplicates.
  EXPECT_EQ(m.bytes(), (std::vector<uint8_t>{50, 0, 3, 0, 10, 0, 5, 0, 1, 'a', 1, 'b', 1, 'c', 0}));
  m.seek(0);
  ObjStream in(m, r);
  auto back = in.readObjectAs<Object, TextCollection>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->textAt(2), "c");

  struct Case {
    std::vector<uint8_t> bytes;
    int info;
  };
  // The limit 0xFF, 0x7F is 32767, above 16380. In the last case the count passes the size check,
  // but the second text claims 9 bytes where 1 is left, so reading the item fails.
  const Case bad[] = {
      {{50, 0, 3, 0, 10, 0, 5, 0, 1, 'b', 1, 'a', 1, 'c', 0}, siBadValue},  // out of order
      {{50, 0, 2, 0, 10, 0, 5, 0, 1, 'a', 1, 'a', 0}, siBadValue},          // duplicate
      {{50, 0, 11, 0, 10, 0, 5, 0}, siBadCount},                            // count > limit
      {{50, 0, 1, 0, 0xFF, 0x7F, 5, 0, 1, 'a', 0}, siBadCount},             // limit too big
      {{50, 0, 2, 0, 10, 0, 5, 0, 1, 'a', 9, 'b'}, siPastEnd},
  };
  for (const auto& b : bad) {
    // A fresh stream for each case, so one case's error does not carry into the next.
    MemoryStream bm(b.bytes);
    ObjStream bin(bm, r);
    EXPECT_EQ(bin.readObject<Object>(), nullptr);
    EXPECT_EQ(bin.errorInfo(), b.info);
  }
}

}  // namespace
}  // namespace calvora::tui
