// The texts entered before in input lines, by history id (0-255), shared by
// every history button of the process.
//
// Design notes
// 1. Entries are kept most recent first; within one id a text appears at
//    most once (adding it again moves it to the front).
// 2. The store is bounded in bytes: each entry costs its text's length
//    plus 2 (id and length byte), and together they stay within capacity;
//    adding past it drops the oldest entries of any id. A text longer than
//    255 bytes is cut to 255; an empty one is not recorded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace calvora::tui {

inline constexpr size_t kHistoryCapacity = 1024;
inline constexpr size_t kHistoryTextMax = 255;

class HistoryStore {
 public:
  explicit HistoryStore(size_t capacity = kHistoryCapacity) : capacity_(capacity) {}

  // The store the history buttons use.
  static HistoryStore& global();

  void add(uint8_t id, const std::string& text);
  // The number of texts of id, and the index-th of them (0: the most
  // recent; "" past the end).
  int count(uint8_t id) const;
  std::string text(uint8_t id, int index) const;
  std::vector<std::string> texts(uint8_t id) const;
  void clear() {
    entries_.clear();
    used_ = 0;
  }
  size_t used() const { return used_; }
  size_t capacity() const { return capacity_; }

 private:
  struct Entry {
    uint8_t id;
    std::string text;
  };
  static size_t cost(const Entry& e) { return e.text.size() + 2; }
  std::vector<Entry> entries_;  // most recent first
  size_t used_ = 0;
  size_t capacity_;
};

}  // namespace calvora::tui
