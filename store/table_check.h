// Structural check of a table, for tests and maintenance tools: data file
// header and free chain, and for every key its header, free chain and tree
// (order, 31..62 items in every page but the root, uniform leaf depth,
// entry count, every page accounted for). Each fault is one line of text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace calvora {

// Why a data file header's counts (record slots, freed slots, RecordLength)
// cannot describe a data file of `file_size` bytes; empty when they can. The
// one rule for every reader that judges a header: the checker and the tools.
std::string DataHeaderFault(uint32_t slots, uint32_t free_count, uint32_t record_length, uint64_t file_size);

// Checks an open table (any mode). Empty when the table is sound.
std::vector<std::string> CheckTable(TableHandle handle);
// Opens `name` read-only, checks it and closes it again; a failing open is
// reported as a fault line with its code.
std::vector<std::string> CheckTableFiles(std::string_view name);

}  // namespace calvora
