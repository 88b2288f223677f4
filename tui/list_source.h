// What a list viewer shows: a count and a text for each item. Collections
// of the program implement it; StringList is the simple one.
#pragma once
#include <string>
#include <vector>

namespace calvora::tui {

class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual int count() const = 0;
  // The text of item `index` (0 <= index < count()), at most maxWidth
  // characters.
  virtual std::string itemText(int index, int maxWidth) const = 0;
};

class StringList : public ListSource {
 public:
  StringList() = default;
  explicit StringList(std::vector<std::string> items) : items(std::move(items)) {}
  int count() const override { return static_cast<int>(items.size()); }
  std::string itemText(int index, int maxWidth) const override {
    return items[index].substr(0, maxWidth < 0 ? 0 : static_cast<size_t>(maxWidth));
  }
  std::vector<std::string> items;
};

}  // namespace calvora::tui
