/*
 * Keeps two maps in step: one from number to the full kind, one from C++ type to number, so a
 * lookup by type goes through the number. The checks in addKind() come before both inserts, so a
 * refused kind changes neither map.
 */
#include "tui/stream_registry.h"

#include <stdexcept>

namespace calvora::tui {

StreamRegistry& StreamRegistry::global() {
  static StreamRegistry registry;
  return registry;
}

void StreamRegistry::addKind(StreamKind kind) {
  if (kind.number == 0) throw std::logic_error("stream kind number 0 is reserved");
  auto n = by_number_.find(kind.number);
  auto t = by_type_.find(kind.type);
  // Repeating a registration is harmless, and the first record stays, even if the new name or
  // functions differ.
  if (n != by_number_.end() && t != by_type_.end() && t->second == kind.number) return;
  if (n != by_number_.end()) {
    throw std::logic_error("stream kind " + std::to_string(kind.number) + " is taken by " + n->second.name);
  }
  if (t != by_type_.end()) {
    throw std::logic_error(kind.name + " is registered as " + std::to_string(t->second));
  }
  for (const auto& [number, k] : by_number_) {
    if (k.name == kind.name)
      throw std::logic_error("stream kind name " + kind.name + " is taken by " + std::to_string(number));
  }
  by_type_.emplace(kind.type, kind.number);
  by_number_.emplace(kind.number, std::move(kind));
}

// The pointer stays valid while more kinds are added, since std::map does not move its elements.
const StreamKind* StreamRegistry::byNumber(uint16_t number) const {
  auto it = by_number_.find(number);
  return it == by_number_.end() ? nullptr : &it->second;
}

const StreamKind* StreamRegistry::byType(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : byNumber(it->second);
}

}  // namespace calvora::tui
