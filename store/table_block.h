// State of one open table and of the store as a whole.
//
// Invariants while a table is open:
//  1. keys[0] is unused; keys[1..key_count] hold each key's header and cursor;
//     data holds the data file header.
//  2. rows is the largest pages_taken of any key; the index file holds at
//     least rows + 1 rows.
//  3. With the journal on, nothing is dirty between changes and the journal
//     file is 1 byte long, positioned at journal_pos == 1, nothing buffered.
//  4. A read-only table never writes, creates or deletes a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store/index_format.h"
#include "store/store.h"
#include "store/table_file.h"

namespace calvora {

namespace store {

inline constexpr uint32_t kTableMagic = 0x11195851u;
inline constexpr int kMaxDepth = 8;

struct CursorLevel {
  uint32_t page = 0;
  int pos = 0;  // 0..count: 0 = before item 1
};

struct KeyState {
  KeyHeader h;
  int length = 0;       // L
  uint32_t offset = 0;  // O: the key's part within a row
  bool header_changed = false;
  bool last_reused = false;
  bool cursor_valid = false;
  CursorLevel path[kMaxDepth];
  int depth = 0;  // 0 = before the first entry
};

// Bookkeeping of the change in progress (journal on).
struct ChangeState {
  int key = 0;  // 0: the data file header
  uint8_t header_copy[kKeyHeaderSize] = {};
  bool header_journaled = false;
  std::vector<uint32_t> journaled_pages;
  int pages_taken = 0;           // pages taken from the chain or file
  uint32_t freed_record = 0;     // record freeing: the slot being freed
  uint32_t inserted_record = 0;  // record insertion: the slot added to the file
};

struct NameParts {
  std::string data;   // data-file part (also the journal and message files)
  std::string index;  // index-file part
  std::string save;   // save-file part
};

}  // namespace store

struct TableBlock {
  uint32_t magic = 0;
  store::TableFile data_file;
  store::TableFile index_file;
  store::TableFile journal_file;
  int key_count = 0;
  uint32_t row_size = 0;
  uint32_t rows = 0;
  store::DataState data;
  std::vector<store::KeyState> keys;  // key_count + 1
  bool modified = false;
  // The data file's modified mark around groups of journaled changes
  // (StoreSetModifiedMark, nesting to mark_depth): header writes carry
  // mark_wanted; mark_on_disk is what byte 20 of the data file holds now.
  int mark_depth = 0;
  bool mark_wanted = false;
  bool mark_on_disk = false;
  bool journal = false;
  bool read_only = false;
  uint32_t journal_pos = 1;          // end of the journal, buffered bytes included
  uint32_t journal_written = 1;      // end of what is in the file
  std::vector<uint8_t> journal_buf;  // records appended but not yet written
  store::ChangeState change;
};

namespace store {

// Position of page `page` of key state ks.
inline uint64_t PagePos(const TableBlock& t, const KeyState& ks, uint32_t page) {
  return uint64_t{page} * t.row_size + ks.offset;
}

}  // namespace store
}  // namespace calvora
