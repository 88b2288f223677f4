/*
 * Keeps a fixed pool of page buffers in order of use through a ring of indices, once Allocate has
 * sized it. Find looks a page up, Touch moves its index to the front, and the back index is the
 * next victim. Released buffers sink to the back, so they are reused before a page still held.
 */
#include "store/page_cache.h"

#include <algorithm>
#include <new>

namespace calvora::store {

// Never destroyed: the program's exit steps may still close tables after
// static destructors have begun to run.
PageCache& Cache() {
  static PageCache* cache = new PageCache;
  return *cache;
}

bool PageCache::Allocate(int n) {
  Clear();
  try {
    // Reserved only: at() grows within this capacity, so references to buffers stay valid.
    buffers_.reserve(static_cast<std::size_t>(n));
    ring_.resize(static_cast<std::size_t>(n));
    scratch_.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  // The victim end holds the free buffers lowest first.
  for (int i = 0; i < n; ++i) ring_[static_cast<std::size_t>(i)] = n - 1 - i;
  return true;
}

void PageCache::Clear() {
  // Swapping gives the memory back; clear() would keep the capacity.
  std::vector<PageBuffer>().swap(buffers_);
  std::vector<int>().swap(ring_);
  std::vector<int>().swap(scratch_);
}

int PageCache::Find(const TableBlock* owner, int key, uint32_t page) const {
  for (int i : ring_) {
    if (static_cast<std::size_t>(i) >= buffers_.size()) continue;
    const PageBuffer& b = buffers_[static_cast<std::size_t>(i)];
    if (b.owner == owner && b.key == key && b.page_no == page) return i;
  }
  return -1;
}

// i must be in the ring; touching 7 in 4 2 7 1 gives 7 4 2 1.
void PageCache::Touch(int i) {
  auto it = std::find(ring_.begin(), ring_.end(), i);
  std::rotate(ring_.begin(), it, it + 1);
}

void PageCache::SinkFree() {
  std::size_t n = 0;
  // Pass 0 collects used indices, pass 1 free or unmade ones, each group in its old order.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i : ring_) {
      const bool used = static_cast<std::size_t>(i) < buffers_.size() &&
                        buffers_[static_cast<std::size_t>(i)].owner != nullptr;
      if (used == (pass == 0)) scratch_[n++] = i;
    }
  }
  ring_.swap(scratch_);
}

// A dirty page is dropped unwritten, and i must be below made().
void PageCache::Release(int i) {
  PageBuffer& b = buffers_[static_cast<std::size_t>(i)];
  b.owner = nullptr;
  b.dirty = false;
  b.journaled = false;
  b.page_no = 0;
  b.key = 0;
  SinkFree();
}

void PageCache::ReleaseTable(const TableBlock* owner) {
  for (PageBuffer& b : buffers_) {
    if (b.owner != owner) continue;
    b.owner = nullptr;
    b.dirty = false;
    b.journaled = false;
    b.page_no = 0;
    b.key = 0;
  }
  SinkFree();
}

void PageCache::ClearJournaled() {
  for (PageBuffer& b : buffers_) b.journaled = false;
}

}  // namespace calvora::store
