// Kinds of streamable objects, registered by number. Each kind knows how to
// make an empty object and how to load and store its stored form. Kinds
// belong to a root type (View, Object): an object is read back as a pointer
// to its root and cast from there.
#pragma once
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace calvora::tui {

class ObjStream;

struct StreamKind {
  uint16_t number = 0;
  std::string name;
  std::type_index type = typeid(void);
  std::type_index root = typeid(void);
  std::function<void*()> create;       // a new empty object, as its root
  std::function<void(void*)> destroy;  // takes a pointer from create
  std::function<void(ObjStream&, void*)> load;
  std::function<void(ObjStream&, const void*)> store;
};

class StreamRegistry {
 public:
  // The registry the programs use.
  static StreamRegistry& global();

  // Registers kind C (derived from Root, default-constructible) under number.
  // Registering the same C under the same number again does nothing; another
  // kind under a taken number or name, or C under a second number, is a
  // program error (std::logic_error). Number 0 means "no object" and cannot
  // be registered.
  template <class Root, class C>
  void add(uint16_t number, std::string name, std::function<void(ObjStream&, C&)> load,
           std::function<void(ObjStream&, const C&)> store) {
    StreamKind k;
    k.number = number;
    k.name = std::move(name);
    k.type = typeid(C);
    k.root = typeid(Root);
    k.create = [] { return static_cast<void*>(static_cast<Root*>(new C())); };
    k.destroy = [](void* p) { delete static_cast<Root*>(p); };
    k.load = [load](ObjStream& s, void* p) { load(s, *static_cast<C*>(static_cast<Root*>(p))); };
    k.store = [store](ObjStream& s, const void* p) {
      store(s, *static_cast<const C*>(static_cast<const Root*>(p)));
    };
    addKind(std::move(k));
  }

  // The same for a view kind: its name is its kind().
  template <class Root, class C>
  requires requires(const C& c) {
    { c.kind() } -> std::convertible_to<const char*>;
  }
  void add(uint16_t number, std::function<void(ObjStream&, C&)> load,
           std::function<void(ObjStream&, const C&)> store) {
    add<Root, C>(number, std::string(C().kind()), std::move(load), std::move(store));
  }

  const StreamKind* byNumber(uint16_t number) const;
  const StreamKind* byType(std::type_index type) const;
  size_t size() const { return by_number_.size(); }
  // Every kind in number order.
  template <class F>
  void forEach(F f) const {
    for (const auto& [n, k] : by_number_) f(k);
  }

 private:
  void addKind(StreamKind kind);

  std::map<uint16_t, StreamKind> by_number_;
  std::map<std::type_index, uint16_t> by_type_;
};

}  // namespace calvora::tui
