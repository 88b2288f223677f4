// Index file of a table: rows of one page per key side by side. Key k has
// page size P(k) = 62 * L(k) + 564 and begins at O(k) = P(1) + ... + P(k-1)
// within a row; the row size R is the sum of all P. Row 0 holds the key
// headers (key k's at O(k), the rest zero); page n (from 1) of key k is at
// n * R + O(k).
//
// Key header (26 bytes, little-endian):
//   | offset | size | field                                          |
//   |--------|------|------------------------------------------------|
//   |   0    |  4   | first free page, signed; -1 when none          |
//   |   4    |  4   | number of free pages                           |
//   |   8    |  4   | number of pages taken (highest page number)    |
//   |  12    |  4   | page size P                                    |
//   |  16    |  4   | root page; 0 when the key has no entries       |
//   |  20    |  1   | equal keys allowed, 0 or 1                     |
//   |  21    |  1   | not used                                       |
//   |  22    |  4   | number of entries                              |
//
// Page (P bytes; only the first 6 + count * (L + 9) are written):
//   | offset | size            | field                                  |
//   |--------|-----------------|----------------------------------------|
//   |   0    |  2              | number of items, 0..62                 |
//   |   2    |  4              | child before item 1; 0 in a leaf       |
//   |   6    | count * (L + 9) | items, in order                        |
// Item (L + 9 bytes): record number (4), child after the item (4, 0 in a
// leaf), key text (length byte + L bytes; bytes past the length carry no
// meaning). A freed page holds the next free page number (or -1) in bytes 0..3.
#pragma once
#include <cstdint>

namespace calvora::store {

inline constexpr int kMaxItems = 62;
inline constexpr int kMinItems = 31;  // every page but the root
inline constexpr uint32_t kKeyHeaderSize = 26;
inline constexpr uint32_t kKhFirstFree = 0;
inline constexpr uint32_t kKhFreeCount = 4;
inline constexpr uint32_t kKhPagesTaken = 8;
inline constexpr uint32_t kKhPageSize = 12;
inline constexpr uint32_t kKhRoot = 16;
inline constexpr uint32_t kKhEqual = 20;
inline constexpr uint32_t kKhEntries = 22;
static_assert(kKhEntries + 4 == kKeyHeaderSize);
inline constexpr uint32_t kPageHeadSize = 6;
inline constexpr uint32_t kItemFixed = 9;  // record, child, length byte
inline constexpr uint32_t kMaxPageSize = 62 * 30 + 564;
static_assert(kPageHeadSize + kMaxItems * (30 + kItemFixed) <= kMaxPageSize);

constexpr uint32_t PageSizeFor(int length) { return 62u * static_cast<uint32_t>(length) + 564u; }
constexpr uint32_t ItemSize(int length) { return static_cast<uint32_t>(length) + kItemFixed; }

// One entry of a page in expanded form.
struct Item {
  uint32_t record = 0;
  uint32_t child = 0;
  uint8_t len = 0;
  uint8_t text[30] = {};
};

// A page in expanded form, whatever the key's L.
struct Page {
  uint16_t count = 0;
  uint32_t first_child = 0;
  Item items[kMaxItems];

  bool leaf() const { return first_child == 0; }
  // Child before item i+1 (i = 0..count): the first child for i = 0.
  uint32_t child(int i) const { return i == 0 ? first_child : items[i - 1].child; }
};

// Header fields of one key.
struct KeyHeader {
  int32_t first_free = -1;
  uint32_t free_count = 0;
  uint32_t pages_taken = 0;
  uint32_t page_size = 0;
  uint32_t root = 0;
  bool equal = false;
  uint32_t entries = 0;
};

void EncodeKeyHeader(const KeyHeader& h, uint8_t* out);
void DecodeKeyHeader(const uint8_t* in, KeyHeader& h);

// Bytes of the used part of a page: 6 + count * (L + 9).
inline uint32_t PageUsedSize(int count, int length) {
  return kPageHeadSize + static_cast<uint32_t>(count) * ItemSize(length);
}
// Packs `page` to out (PageUsedSize bytes).
void PackPage(const Page& page, int length, uint8_t* out);
// Packs only the items (count * (L + 9) bytes).
void PackItems(const Page& page, int length, uint8_t* out);
// Expands a page read from disk (`size` bytes available). False when the
// bytes cannot be a page of this key: count above 62, too short, a text
// longer than L, or children neither all zero nor all non-zero.
bool UnpackPage(const uint8_t* in, uint32_t size, int length, Page& page);
// Expands `count` packed items into page (count already checked <= 62).
bool UnpackItems(const uint8_t* in, int count, int length, Page& page);

}  // namespace calvora::store
