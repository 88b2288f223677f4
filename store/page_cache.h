// The store's page buffers, shared by every open table and key, allocated
// once by StartStore.
//
// Invariants:
//  1. ring_ holds every buffer index once, most recently used first; the
//     last one is the victim for the next miss.
//  2. A buffer with owner == nullptr is free: not dirty, not journaled.
//  3. At most one buffer holds a given (owner, key, page).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/index_format.h"

namespace calvora {
struct TableBlock;

namespace store {

struct PageBuffer {
  Page page;
  TableBlock* owner = nullptr;
  uint32_t page_no = 0;
  int key = 0;
  bool dirty = false;
  bool journaled = false;
};

class PageCache {
 public:
  // Allocates n zeroed free buffers; false when memory runs out. The
  // memory is taken at once, each buffer made when it is first used (the
  // victims come in the order 0, 1, 2, ... while free ones are left).
  bool Allocate(int n);
  void Clear();
  int size() const { return static_cast<int>(ring_.size()); }
  // Buffers 0 .. made() - 1 have been used; the others are free.
  int made() const { return static_cast<int>(buffers_.size()); }
  PageBuffer& at(int i) {
    const auto at = static_cast<std::size_t>(i);
    if (at >= buffers_.size()) buffers_.resize(at + 1);  // within the capacity taken
    return buffers_[at];
  }

  // Index of the buffer holding the page, or -1. Searched from the most
  // recently used on.
  int Find(const TableBlock* owner, int key, uint32_t page) const;
  // Makes buffer i the most recently used.
  void Touch(int i);
  // The least recently used buffer.
  int Victim() const { return ring_.back(); }
  // Frees buffer i and moves every free buffer to the victim end, keeping the
  // order of the others.
  void Release(int i);
  // Frees every buffer of owner.
  void ReleaseTable(const TableBlock* owner);
  void ClearJournaled();

 private:
  void SinkFree();
  std::vector<PageBuffer> buffers_;
  std::vector<int> ring_;
  std::vector<int> scratch_;  // for SinkFree, sized once
};

PageCache& Cache();

}  // namespace store
}  // namespace calvora
