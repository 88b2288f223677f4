// Search, cursor, insertion and removal in one key's B-tree.
//
// Order of entries: texts compare byte by byte as unsigned values, a prefix
// first; with equal keys allowed, equal texts order by record number,
// otherwise the entries are equal.
//
// Invariants of a key's tree:
//  1. Every page but the root holds 31..62 items; the root 1..62; root 0
//     means the key has no entries.
//  2. All leaves are at the same depth, at most 8.
//  3. Items within a page, and across subtrees, are strictly ascending.
// The cursor path lists (page, position) from the root; position p means the
// cursor stands on item p (0: before item 1); depth 0 is before the first entry.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "store/table_block.h"

namespace calvora::store {

// Search entry from a text (cut to 30) and a record number.
Item MakeEntry(std::string_view text, uint32_t record);
std::string EntryText(const Item& it);
// <0, 0, >0 as a orders before, equal to or after b in the key's order.
int CompareEntries(const Item& a, const Item& b, bool equal_allowed);
// Binary search within a page. OUT: pos (the equal item, or the greatest
// item below the entry, 0 when none). Returns true when equal.
bool SearchPage(const Page& pg, const Item& entry, bool equal_allowed, int& pos);

// Positions the cursor at the entry or just before it. OUT: found; on a find
// the entry's record number is copied into entry.
bool Search(TableBlock& t, int k, Item& entry, bool& found);
// Moves the cursor on and returns the next entry, or fails with kErrStepEnd.
// IN/OUT: entry (the last entry returned, used to reposition).
bool Step(TableBlock& t, int k, Item& entry);

// Adds the entry; OUT: inserted (false when an equal entry is present).
bool InsertEntry(TableBlock& t, int k, const Item& entry, bool& inserted);
// Removes the entry equal to `entry`; OUT: removed.
bool RemoveEntry(TableBlock& t, int k, const Item& entry, bool& removed);

}  // namespace calvora::store
