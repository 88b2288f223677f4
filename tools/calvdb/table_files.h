// What the files of a table in the current directory show, for the table
// commands' messages: TABLE.DAT (data), .IX (index), .DIA (journal), .SAV
// (the records of an interrupted rebuild), .MSG (records a rebuild dropped).
#pragma once
#include <string>

#include "records/table_def.h"

namespace calvora {

// The name of a file of table `id`: "APPTS" and "DAT" give "APPTS.DAT".
std::string FileOf(TableId id, const char* ext);

// True when `path` exists (a failed look is no file).
bool Exists(const std::string& path);

// What a save file left by an interrupted rebuild means to the user.
std::string SaveFileLine(TableId id);

// Why the files of table `id` cannot be used at all, or empty: a file of
// the table that is no regular file, a data file shorter than its header. The
// one check every command makes first.
std::string FilesFault(TableId id);

// Why the data file header of `id` cannot hold what it counts, or empty;
// with what can be done.
std::string HeaderFault(TableId id);

}  // namespace calvora
