// Object streams: each object is its 16-bit registration number followed by
// the stored form of its kind; number 0 stands for "no object".
//
//   offset  size  meaning
//   0       2     registration number, little-endian (0: no object, ends here)
//   2       ...   stored form, as the kind's store function writes it
//
// Peer references point from a sub-view to another sub-view of the group
// being written or read (a label's link, a list box's scroll bar, the group's
// current view): a 16-bit number, 1-based position in the group's list of
// sub-views, 0 for none.
//
// Design notes:
//  1. Reading an unregistered number sets stGetError with the number as
//     information and yields no object; nothing after it is read.
//  2. An object whose load fails (the stream status is not stOk afterwards)
//     is destroyed; readObject() yields no object.
//  3. Peer references are resolved when the group's last sub-view has been
//     read (GroupReadScope::resolve), so a reference may point forward. A
//     position beyond the group is stError/siBadReference.
//  4. Objects nest at most kMaxObjectDepth deep (stError/siTooDeep), so a
//     damaged stream cannot exhaust the call stack.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "tui/stream.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

inline constexpr int kMaxObjectDepth = 48;

class ObjStream {
 public:
  explicit ObjStream(Stream& bytes, const StreamRegistry& registry = StreamRegistry::global())
      : s_(bytes), registry_(registry) {}

  Stream& bytes() { return s_; }
  const StreamRegistry& registry() const { return registry_; }
  bool ok() const { return s_.ok(); }
  int status() const { return s_.status(); }
  int errorInfo() const { return s_.errorInfo(); }
  void fail(int status, int info) { s_.error(status, info); }

  uint8_t getU8() { return s_.getU8(); }
  uint16_t getU16() { return s_.getU16(); }
  int16_t getI16() { return s_.getI16(); }
  uint32_t getU32() { return s_.getU32(); }
  int32_t getI32() { return s_.getI32(); }
  bool getBool() { return s_.getU8() != 0; }
  std::string readText() { return s_.readText(); }
  void putU8(uint8_t v) { s_.putU8(v); }
  void putU16(uint16_t v) { s_.putU16(v); }
  void putI16(int16_t v) { s_.putI16(v); }
  void putU32(uint32_t v) { s_.putU32(v); }
  void putI32(int32_t v) { s_.putI32(v); }
  void putBool(bool v) { s_.putU8(v ? 1 : 0); }
  void writeText(std::string_view t) { s_.writeText(t); }
  // A count stored as 16 bits that must not exceed `limit`, nor the bytes
  // left when each element takes at least `min_bytes`.
  int getCount(int limit, int min_bytes);

  // Writes obj (its registration number, then its stored form); nullptr
  // writes 0. An unregistered kind sets stPutError and writes nothing.
  template <class Root>
  void writeObject(const Root* obj) {
    if (obj == nullptr) {
      putU16(0);
      return;
    }
    writeKind(typeid(*obj), typeid(Root), static_cast<const void*>(obj));
  }

  // Reads one object of any kind registered under Root; nullptr for 0 and on
  // every failure (the status says which).
  template <class Root>
  std::unique_ptr<Root> readObject() {
    return std::unique_ptr<Root>(static_cast<Root*>(readKind(typeid(Root))));
  }

  // As readObject, and the object must be a T (else stError/siWrongKind).
  template <class Root, class T>
  std::unique_ptr<T> readObjectAs() {
    auto obj = readObject<Root>();
    if (!obj) return nullptr;
    T* t = dynamic_cast<T*>(obj.get());
    if (t == nullptr) {
      fail(stError, siWrongKind);
      return nullptr;
    }
    obj.release();
    return std::unique_ptr<T>(t);
  }

  // While a group writes its sub-views: members are their root pointers in
  // stored order.
  class GroupWriteScope {
   public:
    GroupWriteScope(ObjStream& s, std::vector<const void*> members);
    ~GroupWriteScope();
    GroupWriteScope(const GroupWriteScope&) = delete;
    GroupWriteScope& operator=(const GroupWriteScope&) = delete;

   private:
    ObjStream& s_;
  };
  // Writes the position of `member` in the innermost group (0: none, or not
  // one of its sub-views).
  void writePeer(const void* member);

  class GroupReadScope {
   public:
    explicit GroupReadScope(ObjStream& s);
    ~GroupReadScope();
    GroupReadScope(const GroupReadScope&) = delete;
    GroupReadScope& operator=(const GroupReadScope&) = delete;
    // Calls every pending setter of this group with its member.
    void resolve(const std::vector<void*>& members);

   private:
    ObjStream& s_;
  };
  // Reads a peer reference; `set` is called with the member's root pointer
  // when the innermost group resolves. 0 never calls it.
  void readPeer(std::function<void(void*)> set);

 private:
  struct PendingPeer {
    uint16_t index;
    std::function<void(void*)> set;
  };
  void writeKind(std::type_index type, std::type_index root, const void* obj);
  void* readKind(std::type_index root);

  Stream& s_;
  const StreamRegistry& registry_;
  int depth_ = 0;
  std::vector<std::vector<const void*>> write_groups_;
  std::vector<std::vector<PendingPeer>> read_groups_;
};

}  // namespace calvora::tui
