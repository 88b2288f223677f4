/*
 * Checks the object stream with two small kinds: a plain pair of numbers and a container that
 * nests objects and refers to one of them. Expected bytes are spelled out, so a change to the
 * stored format shows up even if writing and reading still agree. The other tests feed damaged or
 * very deep input and expect a status with no object, or try registrations that must be refused.
 */
#include "tui/objstream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tui/stream_object.h"

namespace calvora::tui {
namespace {

// A pair of numbers, and a box of owned objects whose `pick` points at one
// of its members (as a group's current view does).
struct Pair : Object {
  int16_t a = 0;
  int32_t b = 0;
};
struct Box : Object {
  std::vector<std::unique_ptr<Object>> members;
  Object* pick = nullptr;
};
// Left out of the registry on purpose, for the test of writing an unknown kind.
struct Unlisted : Object {};

void LoadBox(ObjStream& s, Box& box) {
  // Opened before any member is read, so a nested box gets its own list and the readPeer below
  // lands in this one.
  ObjStream::GroupReadScope scope(s);
  int n = s.getCount(100, 2);
  for (int i = 0; i < n && s.ok(); ++i) box.members.push_back(s.readObject<Object>());
  s.readPeer([&](void* p) { box.pick = static_cast<Object*>(p); });
  std::vector<void*> m;
  // The cast to Object matters: the setter turns the void pointer back into an Object pointer, so
  // it must have been made from one.
  for (auto& p : box.members) m.push_back(static_cast<Object*>(p.get()));
  scope.resolve(m);
}

void StoreBox(ObjStream& s, const Box& box) {
  std::vector<const void*> m;
  for (auto& p : box.members) m.push_back(static_cast<const Object*>(p.get()));
  ObjStream::GroupWriteScope scope(s, m);
  s.putU16(static_cast<uint16_t>(box.members.size()));
  for (auto& p : box.members) s.writeObject(p.get());
  // Nested boxes have closed their scopes by now, so the innermost group is this box's again.
  s.writePeer(static_cast<const Object*>(box.pick));
}

StreamRegistry& TestRegistry() {
  static StreamRegistry r;
  // Registers the kinds on the first call only.
  if (r.size() == 0) {
    r.add<Object, Pair>(
        7, "Pair",
        [](ObjStream& s, Pair& p) {
          p.a = s.getI16();
          p.b = s.getI32();
        },
        [](ObjStream& s, const Pair& p) {
          s.putI16(p.a);
          s.putI32(p.b);
        });
    r.add<Object, Box>(9, "Box", LoadBox, StoreBox);
  }
  return r;
}

std::unique_ptr<Box> SampleBox() {
  auto box = std::make_unique<Box>();
  auto p = std::make_unique<Pair>();
  // Chosen to exercise sign and width: -3 is stored as FD FF, and 70000 does not fit 16 bits and
  // is stored as 70 11 01 00.
  p->a = -3;
  p->b = 70000;
  box->members.push_back(std::move(p));
  box->members.push_back(std::make_unique<Box>());
  // The second member, so the stored reference is 2.
  box->pick = box->members[1].get();
  return box;
}

TEST(ObjStream, NestedObjectsAndPeerReferencesRoundTrip) {
  MemoryStream m;
  ObjStream out(m, TestRegistry());
  auto box = SampleBox();
  // The root is given explicitly, since it would be deduced as Box, while the kind is registered
  // under Object.
  out.writeObject<Object>(box.get());
  out.writeObject<Object>(nullptr);
  ASSERT_TRUE(out.ok());
  // 9, count 2, [7, -3, 70000], [9, count 0, pick 0], pick 2; then 0.
  EXPECT_EQ(m.bytes(), (std::vector<uint8_t>{9, 0, 2, 0, 7, 0, 0xFD, 0xFF, 0x70, 0x11, 0x01,
                                             0, 9, 0, 0, 0, 0, 0,    2,    0,    0,    0}));
  m.seek(0);
  ObjStream in(m, TestRegistry());
  auto back = in.readObjectAs<Object, Box>();
  ASSERT_TRUE(back);
  // The stored 0 gives null with a good status, unlike a failure.
  EXPECT_EQ(in.readObject<Object>(), nullptr);
  EXPECT_TRUE(in.ok());
  ASSERT_EQ(back->members.size(), 2u);
  auto* pair = dynamic_cast<Pair*>(back->members[0].get());
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->a, -3);
  EXPECT_EQ(pair->b, 70000);
  // Compared with the newly loaded member, which shows that the position was turned into a pointer
  // within the copy.
  EXPECT_EQ(back->pick, back->members[1].get());
}

TEST(ObjStream, BadStreamsGiveAStatusAndNoObject) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int status;
    int info;
  };
  // 0x39, 0x30 is 12345 in little-endian order. The count 65535 exceeds the limit of 100; 50 is
  // within it but needs 100 bytes where 2 remain. The last case asks for member 3 of an empty
  // group.
  const Case cases[] = {
      {"unregistered kind", {0x39, 0x30}, stGetError, 12345},
      {"truncated pair", {7, 0, 1}, stReadError, siPastEnd},
      {"absurd count", {9, 0, 0xFF, 0xFF}, stError, siBadCount},
      {"count beyond bytes", {9, 0, 50, 0, 7, 0}, stError, siBadCount},
      {"peer past the group", {9, 0, 0, 0, 3, 0}, stError, siBadReference},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream m(c.bytes);
    ObjStream in(m, TestRegistry());
    EXPECT_EQ(in.readObject<Object>(), nullptr);
    EXPECT_EQ(in.status(), c.status);
    EXPECT_EQ(in.errorInfo(), c.info);
  }
}

TEST(ObjStream, DeepNestingStopsWithAStatus) {
  std::vector<uint8_t> bytes;
  // Each 4 bytes open a box with one member, giving 10000 levels, far beyond kMaxObjectDepth. The
  // count check passes at each level reached, so the depth limit is what stops the reading.
  for (int i = 0; i < 10000; ++i) bytes.insert(bytes.end(), {9, 0, 1, 0});
  MemoryStream m(bytes);
  ObjStream in(m, TestRegistry());
  EXPECT_EQ(in.readObject<Object>(), nullptr);
  EXPECT_EQ(in.errorInfo(), siTooDeep);
}

TEST(ObjStream, UnregisteredKindCannotBeWritten) {
  MemoryStream m;
  ObjStream out(m, TestRegistry());
  Unlisted u;
  out.writeObject<Object>(&u);
  EXPECT_EQ(out.status(), stPutError);
  // The kind is looked up before the number is written, so a refused object leaves no bytes
  // behind.
  EXPECT_EQ(m.size(), 0u);
}

TEST(StreamRegistry, NumbersAndTypesAreUnique) {
  StreamRegistry r;
  auto load = [](ObjStream&, Pair&) {};
  auto store = [](ObjStream&, const Pair&) {};
  r.add<Object, Pair>(7, "Pair", load, store);
  r.add<Object, Pair>(7, "Pair", load, store);  // again: no change
  EXPECT_EQ(r.size(), 1u);
  // One type under two numbers, then one number for two types, then the reserved number 0. The
  // extra parentheses keep the comma between template arguments from splitting the macro's
  // arguments.
  EXPECT_THROW((r.add<Object, Pair>(8, "Pair", load, store)), std::logic_error);
  EXPECT_THROW((r.add<Object, Box>(7, "Box", LoadBox, StoreBox)), std::logic_error);
  EXPECT_THROW((r.add<Object, Box>(0, "Box", LoadBox, StoreBox)), std::logic_error);
  // The refused calls have left the first registration in place.
  EXPECT_EQ(r.byNumber(7)->name, "Pair");
  EXPECT_EQ(r.byType(typeid(Pair))->number, 7);
}

}  // namespace
}  // namespace calvora::tui
