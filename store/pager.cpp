/*
 * Moves index pages between a table's index file and a cache whose buffers are tagged with table,
 * key and page number, and hands out index pages and record slots. Page changes stay in the cache
 * as dirty buffers until their buffer is needed for another page or the table's dirty pages are
 * written out; a journaled page has its journal committed before it is overwritten. Freed pages
 * and slots form chains through the files: the header holds the first number, each freed item the
 * next, and -1 ends the chain.
 */
#include "store/pager.h"

#include <cstring>

#include "platform/bytes.h"
#include "store/journal.h"
#include "store/page_cache.h"
#include "store/store_status.h"

namespace calvora::store {
namespace {

// Loading and writing a page both go through this one area, so bytes left here last only until the
// next page load or write, including a write caused by an eviction.
uint8_t g_scratch[kMaxPageSize + 64];

bool PositionFits(uint64_t pos, uint64_t size) {
  // The sum is made in 64 bits so that it cannot wrap before the casts to 32-bit file offsets.
  return pos + size <= UINT32_MAX ? true : Fail(kErrWriteIncomplete);
}

// Takes the victim buffer for key k's page `no`, writing it first if dirty.
bool TakeBuffer(TableBlock& t, int k, uint32_t no, int& index) {
  PageCache& c = Cache();
  index = c.Victim();
  PageBuffer& b = c.at(index);
  // The victim may belong to another table, hence *b.owner. If the write fails, the buffer keeps
  // its old identity and stays dirty, so the change is not lost.
  if (b.owner && b.dirty && !WritePage(*b.owner, b)) return false;
  // From here the buffer answers for the new page while still holding the old content; the caller
  // must fill or release it.
  b.owner = &t;
  b.key = k;
  b.page_no = no;
  b.dirty = false;
  b.journaled = false;
  c.Touch(index);
  return true;
}

}  // namespace

uint8_t* PageScratch() { return g_scratch; }

bool LoadPage(TableBlock& t, int k, uint32_t no, PageBuffer*& buf) {
  KeyState& ks = t.keys[static_cast<size_t>(k)];
  PageCache& c = Cache();
  int i = c.Find(&t, k, no);
  if (i >= 0) {
    c.Touch(i);
    buf = &c.at(i);
    return true;
  }
  const uint64_t pos = PagePos(t, ks, no);
  if (no == 0 || no > ks.h.pages_taken || pos + ks.h.page_size > UINT32_MAX) {
    return Fail(kErrCorrupt);
  }
  // Must come before the read below: evicting a dirty page packs it into g_scratch.
  if (!TakeBuffer(t, k, no, i)) return false;
  PageBuffer& b = c.at(i);
  uint32_t done = 0;
  if (!t.index_file.ReadSomeAt(static_cast<uint32_t>(pos), g_scratch, ks.h.page_size, done)) {
    c.Release(i);
    return false;
  }
  // A short read is no error in itself, as WritePage stores only a page's used bytes. The page is
  // refused if it cannot be unpacked or holds no entries.
  if (!UnpackPage(g_scratch, done, ks.length, b.page) || b.page.count == 0) {
    c.Release(i);
    return Fail(done < ks.h.page_size ? kErrReadPastEnd : kErrCorrupt);
  }
  buf = &b;
  return true;
}

bool CopyPage(TableBlock& t, int k, uint32_t no, Page& page) {
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, no, b)) return false;
  page = b->page;
  return true;
}

bool PutPage(TableBlock& t, int k, uint32_t no, const Page& page) {
  PageCache& c = Cache();
  int i = c.Find(&t, k, no);
  if (i >= 0) {
    c.Touch(i);
  } else if (!TakeBuffer(t, k, no, i)) {
    return false;
  }
  PageBuffer& b = c.at(i);
  b.page = page;
  b.dirty = true;
  return true;
}

bool WritePage(TableBlock& t, PageBuffer& b) {
  // The before-image must be on disk before the page is overwritten, or the change could not be
  // undone.
  if (t.journal && b.journaled && !CommitJournal(t)) return false;
  const KeyState& ks = t.keys[static_cast<size_t>(b.key)];
  const uint32_t size = PageUsedSize(b.page.count, ks.length);
  const uint64_t pos = PagePos(t, ks, b.page_no);
  if (!PositionFits(pos, size)) return false;
  PackPage(b.page, ks.length, g_scratch);
  if (!t.index_file.WriteAt(static_cast<uint32_t>(pos), g_scratch, size)) return false;
  // Cleared only after a successful write, so a failed page is still picked up by the next
  // WriteDirty.
  b.dirty = false;
  return true;
}

bool WriteKeyHeader(TableBlock& t, int k) {
  KeyState& ks = t.keys[static_cast<size_t>(k)];
  uint8_t bytes[kKeyHeaderSize];
  EncodeKeyHeader(ks.h, bytes);
  if (!t.index_file.WriteAt(ks.offset, bytes, kKeyHeaderSize)) return false;
  ks.header_changed = false;
  return true;
}

bool WriteDirty(TableBlock& t) {
  PageCache& c = Cache();
  for (int i = 0; i < c.made(); ++i) {
    PageBuffer& b = c.at(i);
    if (b.owner == &t && b.dirty && !WritePage(t, b)) return false;
  }
  for (int k = 1; k <= t.key_count; ++k) {
    if (t.keys[static_cast<size_t>(k)].header_changed && !WriteKeyHeader(t, k)) return false;
  }
  return true;
}

bool WriteDataHeader(TableBlock& t) {
  uint8_t bytes[kDataHeaderSize];
  EncodeDataHeader(t.data, t.key_count, t.mark_wanted, bytes);
  if (!t.data_file.WriteAt(0, bytes, kDataHeaderSize)) return false;
  t.data.header_changed = false;
  // The header write carries the mark too, so it also clears an earlier mark when mark_wanted is
  // false.
  t.mark_on_disk = t.mark_wanted;
  return true;
}

bool WriteWantedMark(TableBlock& t) {
  if (!t.mark_wanted || t.mark_on_disk) return true;
  const uint8_t mark = 1;
  if (!t.data_file.WriteAt(kDataModified, &mark, 1) || !t.data_file.Commit()) return false;
  t.mark_on_disk = true;
  return true;
}

// The journal's header record can put back one free-chain link per change,
// so under the journal only the first page of a change may come from the chain.
bool TakePage(TableBlock& t, int k, uint32_t& no) {
  KeyState& ks = t.keys[static_cast<size_t>(k)];
  ks.header_changed = true;
  const bool first = t.change.pages_taken == 0;
  // Example under the journal: with first_free 5, the first page of a change is 5, and the second
  // is pages_taken + 1 even if the chain goes on.
  const bool use_chain = ks.h.first_free != -1 && (!t.journal || first);
  if (use_chain) {
    const int32_t head = ks.h.first_free;
    if (head <= 0 || static_cast<uint32_t>(head) > ks.h.pages_taken || ks.h.free_count == 0) {
      return Fail(kErrCorrupt);
    }
    uint8_t link[kLinkSize];
    const uint64_t pos = PagePos(t, ks, static_cast<uint32_t>(head));
    if (pos + kLinkSize > UINT32_MAX) return Fail(kErrCorrupt);
    if (!t.index_file.ReadAt(static_cast<uint32_t>(pos), link, kLinkSize)) return false;
    const int32_t next = get_i32le(link);
    if (next != -1 && (next <= 0 || static_cast<uint32_t>(next) > ks.h.pages_taken)) {
      return Fail(kErrCorrupt);
    }
    // The link lies in the page about to be reused, so the journal gets it before new content can
    // replace it. A failure here leaves the chain in memory as it was.
    if (t.journal && first && !JournalHeader(t, next)) return false;
    no = static_cast<uint32_t>(head);
    ks.h.first_free = next;
    ks.h.free_count -= 1;
    ks.last_reused = true;
  } else {
    if (t.journal && first && !JournalHeader(t, kNoRelink)) return false;
    no = ks.h.pages_taken + 1;
    // Rows are shared by the keys: with rows 7, a key that has taken 7 pages gets page 8 and adds
    // a row at 8 * row_size, while a key that has taken 3 gets page 4 without growing the file.
    if (no > t.rows) {
      const uint64_t pos = uint64_t{t.rows + 1} * t.row_size;
      if (!PositionFits(pos, t.row_size)) return false;
      if (!t.index_file.ZeroFill(static_cast<uint32_t>(pos), t.row_size)) return false;
      t.rows = no;
    }
    ks.h.pages_taken = no;
    ks.last_reused = false;
  }
  t.change.pages_taken += 1;
  return true;
}

bool FreePage(TableBlock& t, int k, uint32_t no) {
  KeyState& ks = t.keys[static_cast<size_t>(k)];
  if (t.journal) {
    // The link overwrites the page on disk: its before-image must be forced first.
    if (!JournalPage(t, k, no) || !CommitJournal(t)) return false;
  }
  ks.header_changed = true;
  uint8_t link[kLinkSize];
  put_i32le(link, ks.h.first_free);
  const uint64_t pos = PagePos(t, ks, no);
  if (!PositionFits(pos, kLinkSize)) return false;
  if (!t.index_file.WriteAt(static_cast<uint32_t>(pos), link, kLinkSize)) return false;
  ks.h.first_free = static_cast<int32_t>(no);
  ks.h.free_count += 1;
  PageCache& c = Cache();
  const int i = c.Find(&t, k, no);
  // A buffer left behind could later be written over the link or be found as a live page.
  if (i >= 0) c.Release(i);
  return true;
}

bool TakeSlot(TableBlock& t, uint32_t& no) {
  DataState& d = t.data;
  d.header_changed = true;
  if (d.first_free == -1) {
    // The new slot is slots + 1 and ends at (slots + 2) * record_length: with 3 slots of 24 bytes,
    // slot 4 fills bytes 96 to 119. Only the count grows here; the file is not touched.
    if (uint64_t{d.slots + 2} * d.record_length > UINT32_MAX) return Fail(kErrWriteIncomplete);
    d.last_reused = false;
    d.slots += 1;
    no = d.slots;
    return true;
  }
  const int32_t head = d.first_free;
  if (head <= 0 || static_cast<uint32_t>(head) > d.slots || d.free_count == 0) {
    return Fail(kErrCorrupt);
  }
  uint8_t link[kLinkSize];
  const uint64_t pos = uint64_t{static_cast<uint32_t>(head)} * d.record_length;
  if (pos + kLinkSize > UINT32_MAX) return Fail(kErrCorrupt);
  if (!t.data_file.ReadAt(static_cast<uint32_t>(pos), link, kLinkSize)) return false;
  const int32_t next = get_i32le(link);
  if (next != -1 && (next <= 0 || static_cast<uint32_t>(next) > d.slots)) return Fail(kErrCorrupt);
  no = static_cast<uint32_t>(head);
  d.first_free = next;
  d.last_reused = true;
  d.free_count -= 1;
  return true;
}

bool FreeSlot(TableBlock& t, uint32_t no) {
  DataState& d = t.data;
  d.header_changed = true;
  const uint64_t pos = uint64_t{no} * d.record_length;
  if (!PositionFits(pos, kLinkSize)) return false;
  uint8_t link[kLinkSize];
  // The link replaces the record's first bytes. Freeing 2 and then 4 on an empty chain leaves -1
  // in slot 2, 2 in slot 4 and first_free 4, so TakeSlot returns 4 first. A link is never 0, which
  // is how the rebuild tells freed slots from live ones.
  put_i32le(link, d.first_free);
  if (!t.data_file.WriteAt(static_cast<uint32_t>(pos), link, kLinkSize)) return false;
  d.first_free = static_cast<int32_t>(no);
  d.free_count += 1;
  return true;
}

bool MarkModified(TableBlock& t) {
  if (t.modified) return true;
  t.modified = true;
  // With a journal the mark is left to WriteWantedMark and WriteDataHeader, which go by
  // mark_wanted.
  if (t.journal) return true;
  // Forced before anything it guards can reach the disk.
  const uint8_t mark = 1;
  if (!t.data_file.WriteAt(kDataModified, &mark, 1) || !t.data_file.Commit()) return false;
  t.mark_on_disk = true;
  return true;
}

}  // namespace calvora::store
