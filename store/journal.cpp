#include "store/journal.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "store/page_cache.h"
#include "store/pager.h"
#include "store/store_status.h"

namespace calvora::store {
namespace {

constexpr size_t kJournalBuffer = 16384;

// Writes the buffered records to the file (without forcing them).
bool FlushJournal(TableBlock& t) {
  std::vector<uint8_t>& buf = t.journal_buf;
  if (buf.empty()) return true;
  if (!t.journal_file.WriteAt(t.journal_written, buf.data(), static_cast<uint32_t>(buf.size()))) {
    return false;
  }
  t.journal_written += static_cast<uint32_t>(buf.size());
  buf.clear();
  return true;
}

// Records are buffered until the journal is committed: a record only has to
// be on disk before the page or header it describes is written, and that
// write always commits the journal first.
bool Append(TableBlock& t, const uint8_t* bytes, uint32_t size) {
  std::vector<uint8_t>& buf = t.journal_buf;
  if (buf.size() + size > kJournalBuffer && !FlushJournal(t)) return false;
  if (size > kJournalBuffer) {
    if (!t.journal_file.WriteAt(t.journal_written, bytes, size)) return false;
    t.journal_written += size;
  } else {
    buf.insert(buf.end(), bytes, bytes + size);
  }
  t.journal_pos += size;
  return true;
}

void CopyHeader(const TableBlock& t, int k, uint8_t* out) {
  std::memset(out, 0, kKeyHeaderSize);
  if (k == 0) {
    // The mark as the disk holds it: an undo puts back the disk's state.
    EncodeDataHeader(t.data, t.key_count, t.mark_on_disk, out);
  } else {
    EncodeKeyHeader(t.keys[static_cast<size_t>(k)].h, out);
  }
}

// Restores the in-memory header of the change from its copy.
void RestoreHeaderCopy(TableBlock& t) {
  const uint8_t* img = t.change.header_copy;
  if (t.change.key == 0) {
    int kc = 0;
    bool mod = false;
    DecodeDataHeader(img, t.data, kc, mod);
  } else {
    KeyState& ks = t.keys[static_cast<size_t>(t.change.key)];
    DecodeKeyHeader(img, ks.h);
    ks.header_changed = false;
  }
}

uint32_t MaxPagesTaken(const TableBlock& t) {
  uint32_t rows = 0;
  for (int k = 1; k <= t.key_count; ++k) {
    rows = std::max(rows, t.keys[static_cast<size_t>(k)].h.pages_taken);
  }
  return rows;
}

bool ReadJournal(TableBlock& t, uint32_t& pos, uint8_t* buf, uint32_t size, bool& eof) {
  uint32_t done = 0;
  if (!t.journal_file.ReadSomeAt(pos, buf, size, done)) return false;
  eof = done < size;
  pos += done;
  return true;
}

bool WriteLink(TableFile& f, uint64_t pos, int32_t link) {
  if (pos + kLinkSize > UINT32_MAX) return Fail(kErrCorrupt);
  uint8_t bytes[kLinkSize];
  put_i32le(bytes, link);
  return f.WriteAt(static_cast<uint32_t>(pos), bytes, kLinkSize);
}

// True when `slot` is on the data file's free chain (walked within its count).
bool OnFreeChain(TableBlock& t, uint32_t slot, bool& on) {
  on = false;
  uint32_t size = 0;
  if (!t.data_file.Size(size)) return false;
  // A damaged chain may cycle: never walk more links than slots on disk.
  const uint32_t limit = std::min(t.data.free_count, size / t.data.record_length);
  int32_t cur = t.data.first_free;
  for (uint32_t n = 0; cur != -1 && n <= limit; ++n) {
    if (cur <= 0 || static_cast<uint32_t>(cur) > t.data.slots) return true;  // damaged: stop
    if (static_cast<uint32_t>(cur) == slot) {
      on = true;
      return true;
    }
    uint8_t link[kLinkSize];
    if (!t.data_file.ReadAt(static_cast<uint32_t>(cur) * t.data.record_length, link, kLinkSize)) {
      return false;
    }
    cur = get_i32le(link);
  }
  return true;
}

// The slot of an undone insertion that extended the file (see journal.h).
bool DropUndoneSlot(TableBlock& t, uint32_t slot) {
  if (slot <= t.data.slots) return true;  // within the restored table: not ours to touch
  uint32_t size = 0;
  if (!t.data_file.Size(size)) return false;
  const uint64_t at = uint64_t{slot} * t.data.record_length;
  if (at >= size) return true;  // the record never reached the file
  if (at + t.data.record_length >= size) return t.data_file.Truncate(static_cast<uint32_t>(at));
  return WriteLink(t.data_file, at, -1);
}

// Undoes a page record whose count word was `count`.
bool UndoPage(TableBlock& t, uint32_t& pos, uint16_t count, bool& eof) {
  uint8_t head[4];
  // A record cut short at the end describes a write that never began: the
  // undo is complete there (eof stops the caller).
  if (!ReadJournal(t, pos, head, 4, eof)) return false;
  if (eof) return true;
  const uint16_t k = get_u16le(head);
  if (k < 1 || k > t.key_count) return Fail(kErrCorrupt);
  const KeyState& ks = t.keys[k];
  const uint32_t items = count * ItemSize(ks.length);
  uint8_t* page = PageScratch();
  // Journal layout: items, page number, first child; the page wants count,
  // first child, items.
  if (!ReadJournal(t, pos, page + kPageHeadSize, items, eof)) return false;
  if (eof) return true;
  uint8_t tail[8];
  if (!ReadJournal(t, pos, tail, 8, eof)) return false;
  if (eof) return true;
  const uint32_t no = get_u32le(tail);
  put_u16le(page, count);
  std::memcpy(page + 2, tail + 4, 4);
  const uint64_t at = PagePos(t, ks, no);
  if (no == 0 || at + kPageHeadSize + items > UINT32_MAX) return Fail(kErrCorrupt);
  return t.index_file.WriteAt(static_cast<uint32_t>(at), page, kPageHeadSize + items);
}

bool UndoDataHeader(TableBlock& t, const uint8_t* img, int32_t relink) {
  DataState d;
  int kc = 0;
  bool mod = false;
  DecodeDataHeader(img, d, kc, mod);
  if (d.record_length != t.data.record_length) return Fail(kErrCorrupt);
  if (relink != kNoRelink) {
    if (d.first_free <= 0) return Fail(kErrCorrupt);
    if (!WriteLink(t.data_file, uint64_t{static_cast<uint32_t>(d.first_free)} * d.record_length, relink)) {
      return false;
    }
  }
  t.data = d;
  // The image's mark is the one on disk before the change: a group of
  // changes that had marked the table stays marked.
  const bool wanted = t.mark_wanted;
  t.mark_wanted = mod;
  const bool written = WriteDataHeader(t);
  t.mark_wanted = wanted;
  if (!written) return false;
  const uint32_t slot = get_u32le(img + kDataHeaderSize + 1);
  if (img[kDataHeaderSize] == kInsertedMarker) return DropUndoneSlot(t, slot);
  if (img[kDataHeaderSize] != kFreedMarker) return true;
  if (slot == 0 || slot > t.data.slots) return true;
  bool on = false;
  if (!OnFreeChain(t, slot, on)) return false;
  return on ? true : WriteLink(t.data_file, uint64_t{slot} * d.record_length, 0);
}

bool UndoKeyHeader(TableBlock& t, uint16_t k, const uint8_t* img, int32_t relink) {
  if (k > t.key_count) return Fail(kErrCorrupt);
  KeyState& ks = t.keys[k];
  KeyHeader h;
  DecodeKeyHeader(img, h);
  if (h.page_size != ks.h.page_size) return Fail(kErrCorrupt);
  if (relink != kNoRelink) {
    if (h.first_free <= 0) return Fail(kErrCorrupt);
    if (!WriteLink(t.index_file, PagePos(t, ks, static_cast<uint32_t>(h.first_free)), relink)) {
      return false;
    }
  }
  ks.h = h;
  ks.cursor_valid = false;
  ks.depth = 0;
  return WriteKeyHeader(t, k);
}

bool UndoHeader(TableBlock& t, uint32_t& pos, bool& eof) {
  uint8_t rec[kHeaderRecordSize - 2];
  if (!ReadJournal(t, pos, rec, sizeof rec, eof)) return false;
  if (eof) return true;  // cut short: see UndoPage
  const uint16_t k = get_u16le(rec);
  const int32_t relink = get_i32le(rec + 2 + kKeyHeaderSize);
  if (k == 0) return UndoDataHeader(t, rec + 2, relink);
  return UndoKeyHeader(t, k, rec + 2, relink);
}

bool CommitFiles(TableBlock& t) {
  if (!t.data_file.Commit()) return false;
  return t.key_count == 0 || t.index_file.Commit();
}

bool RunUndo(TableBlock& t) {
  Cache().ReleaseTable(&t);
  // Records still buffered describe nothing that reached the disk.
  t.journal_buf.clear();
  t.journal_pos = t.journal_written;
  const uint8_t zero = 0;
  if (!t.journal_file.WriteAt(0, &zero, 1)) return false;
  uint32_t pos = 1;
  for (;;) {
    uint8_t word_bytes[2];
    bool eof = false;
    if (!ReadJournal(t, pos, word_bytes, 2, eof)) return false;
    if (eof) break;
    const uint16_t word = get_u16le(word_bytes);
    bool ok = false;
    if (word >= 1 && word <= kMaxItems) {
      ok = UndoPage(t, pos, word, eof);
    } else if (word == kJournalHeaderWord) {
      ok = UndoHeader(t, pos, eof);
    } else if (word == kJournalEndWord) {
      break;
    } else {
      return Fail(kErrCorrupt);
    }
    if (!ok) return false;
    if (eof) break;
  }
  // Force what was put back before the journal that describes it goes.
  if (!CommitFiles(t)) return false;
  t.rows = std::max(t.rows, MaxPagesTaken(t));
  return CutBack(t);
}

}  // namespace

void BeginChange(TableBlock& t, int k) {
  ChangeState& c = t.change;
  c.key = k;
  c.header_journaled = false;
  c.journaled_pages.clear();
  c.pages_taken = 0;
  c.freed_record = 0;
  c.inserted_record = 0;
  CopyHeader(t, k, c.header_copy);
}

bool JournalPage(TableBlock& t, int k, uint32_t no) {
  if (!t.journal) return true;
  auto& pages = t.change.journaled_pages;
  if (std::find(pages.begin(), pages.end(), no) != pages.end()) return true;
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, no, b)) return false;
  const KeyState& ks = t.keys[static_cast<size_t>(k)];
  const uint32_t items = b->page.count * ItemSize(ks.length);
  uint8_t* rec = PageScratch();
  put_u16le(rec, b->page.count);
  put_u16le(rec + 2, static_cast<uint16_t>(k));
  put_u16le(rec + 4, 0);
  PackItems(b->page, ks.length, rec + 6);
  put_u32le(rec + 6 + items, no);
  put_u32le(rec + 10 + items, b->page.first_child);
  if (!Append(t, rec, kPageRecordFixed + items)) return false;
  b->journaled = true;
  pages.push_back(no);
  return true;
}

bool JournalHeader(TableBlock& t, int32_t relink) {
  if (!t.journal || t.change.header_journaled) return true;
  uint8_t rec[kHeaderRecordSize] = {};
  put_u16le(rec, kJournalHeaderWord);
  put_u16le(rec + 2, static_cast<uint16_t>(t.change.key));
  std::memcpy(rec + 4, t.change.header_copy, kKeyHeaderSize);
  if (t.change.key == 0 && t.change.freed_record != 0) {
    rec[4 + kDataHeaderSize] = kFreedMarker;
    put_u32le(rec + 4 + kDataHeaderSize + 1, t.change.freed_record);
  } else if (t.change.key == 0 && t.change.inserted_record != 0) {
    rec[4 + kDataHeaderSize] = kInsertedMarker;
    put_u32le(rec + 4 + kDataHeaderSize + 1, t.change.inserted_record);
  }
  put_i32le(rec + 4 + kKeyHeaderSize, relink);
  if (!Append(t, rec, kHeaderRecordSize)) return false;
  t.change.header_journaled = true;
  return true;
}

bool CommitJournal(TableBlock& t) {
  if (!FlushJournal(t) || !t.journal_file.Commit()) return false;
  Cache().ClearJournaled();
  return true;
}

bool CutBack(TableBlock& t) {
  t.journal_buf.clear();
  if (!t.journal_file.Truncate(1) || !t.journal_file.Commit()) return false;
  t.journal_pos = 1;
  t.journal_written = 1;
  return true;
}

bool Undo(TableBlock& t) {
  if (RunUndo(t)) return true;
  return Fail(kErrUndoFailed);
}

bool EndChange(TableBlock& t, bool succeeded, uint16_t undone_code) {
  if (!t.journal) return succeeded;
  if (succeeded) {
    if (t.journal_written == 1) {  // nothing reached the file
      t.journal_buf.clear();
      t.journal_pos = 1;
      return true;
    }
    return CutBack(t);
  }
  const bool undone = RunUndo(t);
  RestoreHeaderCopy(t);
  if (undone) {
    // The copy equals what the undo wrote; the disk header is current.
    if (t.change.key == 0) t.data.header_changed = false;
    return Fail(undone_code);
  }
  return Fail(kErrUndoFailed);
}

}  // namespace calvora::store
