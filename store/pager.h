// Page and header I/O of a table's index through the shared page cache, and
// taking and freeing of index pages and record slots.
#pragma once
#include <cstdint>

#include "store/page_cache.h"
#include "store/table_block.h"

namespace calvora::store {

// Brings page `no` of key k into a buffer (the most recently used). A page
// number outside 1..pages taken, or bytes that cannot be a page, is kErrCorrupt.
// OUT: buf (valid until the next cache operation).
bool LoadPage(TableBlock& t, int k, uint32_t no, PageBuffer*& buf);
// Copies page `no` of key k. OUT: page.
bool CopyPage(TableBlock& t, int k, uint32_t no, Page& page);
// Replaces the content of page `no` of key k in the cache and marks it dirty.
bool PutPage(TableBlock& t, int k, uint32_t no, const Page& page);
// Writes a dirty buffer (committing the journal first when it is journaled).
bool WritePage(TableBlock& t, PageBuffer& buf);
// Writes every dirty page and changed key header of the table.
bool WriteDirty(TableBlock& t);
bool WriteKeyHeader(TableBlock& t, int k);
// Writes the data file header from memory, the modified mark as mark_wanted
// (0 outside a marked group of changes).
bool WriteDataHeader(TableBlock& t);
// A change that writes no data file header first puts the wanted mark on
// disk (written and forced), so that it is there before the change's own
// writes; record insertions and freeings carry it in their header write.
bool WriteWantedMark(TableBlock& t);

// Takes a page number for key k (its free chain first, see TakePage in
// pager.cpp for the journal rule). OUT: no.
bool TakePage(TableBlock& t, int k, uint32_t& no);
// Pushes page `no` onto key k's free chain and drops its buffer.
bool FreePage(TableBlock& t, int k, uint32_t no);

// Takes a record slot (last freed first). OUT: no.
bool TakeSlot(TableBlock& t, uint32_t& no);
// Puts slot `no` on the free chain.
bool FreeSlot(TableBlock& t, uint32_t no);

// Sets the modified flag at the first change; without the journal also the
// modified mark in the data file.
bool MarkModified(TableBlock& t);

// Scratch area for one packed page or record header (single-threaded store).
uint8_t* PageScratch();

}  // namespace calvora::store
