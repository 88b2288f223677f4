/*
 * Writes and reads whole objects by looking up their kind in the registry and calling its store or
 * load function, which may call back in here for nested objects. A depth counter bounds that
 * recursion, and two stacks hold the groups being written and read, innermost last. Failures are
 * recorded in the stream status, which callers must check, as a null object is also a valid
 * result.
 */
#include "tui/objstream.h"

#include <algorithm>

namespace calvora::tui {

int ObjStream::getCount(int limit, int min_bytes) {
  int n = getU16();
  if (!ok()) return 0;
  // Computed in 64 bits so that the product cannot overflow. A count of 50 at 2 bytes each needs
  // 100 and is refused when 2 remain, before the caller loops or allocates.
  uint64_t need = static_cast<uint64_t>(n) * static_cast<uint64_t>(std::max(min_bytes, 0));
  if (n > limit || need > s_.remaining()) {
    fail(stError, siBadCount);
    return 0;
  }
  return n;
}

void ObjStream::writeKind(std::type_index type, std::type_index root, const void* obj) {
  if (!ok()) return;
  const StreamKind* kind = registry_.byType(type);
  // The root must match because obj is an untyped pointer to that root, and store has to read it
  // as the same type.
  if (kind == nullptr || kind->root != root) {
    fail(stPutError, siNone);
    return;
  }
  if (depth_ >= kMaxObjectDepth) {
    fail(stPutError, siTooDeep);
    return;
  }
  putU16(kind->number);
  ++depth_;
  kind->store(*this, obj);
  --depth_;
}

void* ObjStream::readKind(std::type_index root) {
  uint16_t number = getU16();
  if (!ok() || number == 0) return nullptr;
  const StreamKind* kind = registry_.byNumber(number);
  if (kind == nullptr) {
    fail(stGetError, number);
    return nullptr;
  }
  if (kind->root != root) {
    fail(stError, siWrongKind);
    return nullptr;
  }
  if (depth_ >= kMaxObjectDepth) {
    fail(stError, siTooDeep);
    return nullptr;
  }
  void* obj = kind->create();
  ++depth_;
  kind->load(*this, obj);
  --depth_;
  // A partly loaded object is destroyed here, so the caller owns a result only when the status is
  // still good.
  if (!ok()) {
    kind->destroy(obj);
    return nullptr;
  }
  return obj;
}

ObjStream::GroupWriteScope::GroupWriteScope(ObjStream& s, std::vector<const void*> members) : s_(s) {
  s_.write_groups_.push_back(std::move(members));
}

ObjStream::GroupWriteScope::~GroupWriteScope() { s_.write_groups_.pop_back(); }

void ObjStream::writePeer(const void* member) {
  uint16_t index = 0;
  if (member != nullptr && !write_groups_.empty()) {
    const auto& group = write_groups_.back();
    auto it = std::find(group.begin(), group.end(), member);
    // Positions start at 1, so the first member is 1 and 0 stays free for none.
    if (it != group.end()) index = static_cast<uint16_t>(it - group.begin() + 1);
  }
  putU16(index);
}

ObjStream::GroupReadScope::GroupReadScope(ObjStream& s) : s_(s) { s_.read_groups_.emplace_back(); }

ObjStream::GroupReadScope::~GroupReadScope() { s_.read_groups_.pop_back(); }

void ObjStream::GroupReadScope::resolve(const std::vector<void*>& members) {
  // The list is taken out and cleared first, so a second resolve does not run the same setters
  // again.
  auto pending = std::move(s_.read_groups_.back());
  s_.read_groups_.back().clear();
  for (auto& p : pending) {
    if (!s_.ok()) return;
    if (p.index > members.size()) {
      s_.fail(stError, siBadReference);
      return;
    }
    // readPeer does not queue index 0, so the subtraction cannot wrap.
    p.set(members[p.index - 1]);
  }
}

void ObjStream::readPeer(std::function<void(void*)> set) {
  uint16_t index = getU16();
  if (!ok() || index == 0) return;
  if (read_groups_.empty()) {
    fail(stError, siBadReference);
    return;
  }
  // The setter is kept until resolve, so what it captures by reference must live that long. If the
  // scope ends unresolved, it is dropped uncalled.
  read_groups_.back().push_back({index, std::move(set)});
}

}  // namespace calvora::tui
