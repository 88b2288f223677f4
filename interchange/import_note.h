// The note of imports under way: IMPORT.RUN beside the tables names each
// file whose import has begun writing and has not completed. An import
// cut short (a crash, a kill, a full disk) leaves its name there; the next
// import of the same file completes it and takes the name out.
//
// IMPORT.RUN, a text of entries:
// | size | meaning                                           |
// |------|---------------------------------------------------|
// | n    | the imported file's absolute path (bytes, no NUL) |
// | 1    | NUL                                               |
// The file is read and rewritten in place under an exclusive lock and
// forced before the import writes its first record; it is deleted when the
// last entry goes.
#pragma once
#include <string>
#include <vector>

namespace calvora::interchange {

inline constexpr const char* kImportNoteName = "IMPORT.RUN";

class ImportNote {
 public:
  // The files of the note (empty when there is none). A damaged note gives
  // the entries it holds.
  static std::vector<std::string> Read();
  // Adds `path` (absolute) before its import writes. OUT: why, on failure.
  static bool Begin(const std::string& path, std::string& why);
  // Takes `path` out once its import is complete. OUT: why, on failure.
  static bool End(const std::string& path, std::string& why);
};

// `file` as the note names it: absolute, without "." and "..".
std::string NotedPath(const std::string& file);

}  // namespace calvora::interchange
