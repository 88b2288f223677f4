// The small text files kept beside the tables (the sync state, the telephone
// types): read whole under a size bound, written whole to NAME.tmp, forced and
// renamed over NAME, so that a reader never meets half a file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace calvora::interchange {

enum class SideFileRead { Missing, Read, Failed };

// OUT: text (empty when Missing); why on Failed ("cannot be opened (DOS error
// 5)", "is larger than WHAT can be", "cannot be read (DOS error 30)").
SideFileRead ReadSideFile(const std::string& path, uint32_t max_bytes, std::string_view what, std::string& text,
                          std::string& why);

// OUT: why on failure ("cannot be written: the disk is full", "cannot be
// written (DOS error 5)"); the old file is then as it was.
bool WriteSideFile(const std::string& path, const std::string& text, std::string& why);

}  // namespace calvora::interchange
