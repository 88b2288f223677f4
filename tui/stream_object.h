// Root of the streamable objects that are not views: collections and their
// items, data objects kept in resource files.
#pragma once

namespace calvora::tui {

class Object {
 public:
  virtual ~Object() = default;
};

}  // namespace calvora::tui
