/*
 * Converts key headers and pages between their packed little-endian bytes and the expanded
 * structs. Packing writes what it is given without checks, while unpacking tests counts, text
 * lengths and child links and returns false on a mismatch. By then the target page may be partly
 * overwritten, so it must not be used.
 */
#include "store/index_format.h"

#include <cstring>

#include "platform/bytes.h"

namespace calvora::store {

void EncodeKeyHeader(const KeyHeader& h, uint8_t* out) {
  put_i32le(out + kKhFirstFree, h.first_free);
  put_u32le(out + kKhFreeCount, h.free_count);
  put_u32le(out + kKhPagesTaken, h.pages_taken);
  put_u32le(out + kKhPageSize, h.page_size);
  put_u32le(out + kKhRoot, h.root);
  out[kKhEqual] = h.equal ? 1 : 0;
  out[kKhEqual + 1] = 0;
  put_u32le(out + kKhEntries, h.entries);
}

void DecodeKeyHeader(const uint8_t* in, KeyHeader& h) {
  h.first_free = get_i32le(in + kKhFirstFree);
  h.free_count = get_u32le(in + kKhFreeCount);
  h.pages_taken = get_u32le(in + kKhPagesTaken);
  h.page_size = get_u32le(in + kKhPageSize);
  h.root = get_u32le(in + kKhRoot);
  h.equal = in[kKhEqual] != 0;
  h.entries = get_u32le(in + kKhEntries);
}

void PackItems(const Page& page, int length, uint8_t* out) {
  const uint32_t stride = ItemSize(length);
  for (int i = 0; i < page.count; ++i) {
    const Item& it = page.items[i];
    uint8_t* p = out + i * stride;
    put_u32le(p, it.record);
    put_u32le(p + 4, it.child);
    p[8] = it.len;
    // All L bytes are copied, not just the used ones, so length must not exceed 30, the size of
    // Item's text.
    std::memcpy(p + 9, it.text, static_cast<size_t>(length));
  }
}

void PackPage(const Page& page, int length, uint8_t* out) {
  put_u16le(out, page.count);
  put_u32le(out + 2, page.first_child);
  PackItems(page, length, out + kPageHeadSize);
}

bool UnpackItems(const uint8_t* in, int count, int length, Page& page) {
  const uint32_t stride = ItemSize(length);
  for (int i = 0; i < count; ++i) {
    const uint8_t* p = in + i * stride;
    Item& it = page.items[i];
    it.record = get_u32le(p);
    it.child = get_u32le(p + 4);
    it.len = p[8];
    // This must precede the copy below, which takes its size from the stored length byte.
    if (it.len > length) return false;
    std::memset(it.text, 0, sizeof it.text);
    std::memcpy(it.text, p + 9, it.len);
    // Compares with page.first_child, so the caller must set that before unpacking items.
    if ((it.child == 0) != (page.first_child == 0)) return false;
  }
  return true;
}

bool UnpackPage(const uint8_t* in, uint32_t size, int length, Page& page) {
  if (size < kPageHeadSize) return false;
  const uint16_t count = get_u16le(in);
  // A full page fits exactly: for L = 8, 6 + 62 * 17 = 1060, the page size.
  if (count > kMaxItems || PageUsedSize(count, length) > size) return false;
  page.count = count;
  page.first_child = get_u32le(in + 2);
  return UnpackItems(in + kPageHeadSize, count, length, page);
}

}  // namespace calvora::store
