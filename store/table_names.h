// Names on disk. A table name loses its blanks and has up to three parts
// separated by ";": data (and journal, message) file, index file (default:
// the first), save file (default: the first). A part that ends in an
// extension (a "." after the last path separator) has it replaced, otherwise
// "." and the extension are appended.
#pragma once
#include <string>
#include <string_view>

#include "store/table_block.h"

namespace calvora::store {

inline constexpr const char* kExtData = "DAT";
inline constexpr const char* kExtIndex = "IX";
inline constexpr const char* kExtJournal = "DIA";
inline constexpr const char* kExtSave = "SAV";
// A copy to a save file on another drive, until it is complete and renamed.
inline constexpr const char* kExtSaveCopy = "SVC";
inline constexpr const char* kExtMessage = "MSG";

NameParts SplitTableName(std::string_view name);
std::string FileNameFor(std::string_view part, std::string_view ext);

}  // namespace calvora::store
