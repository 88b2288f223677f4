// A personal copy of the planner in ~/.local/bin: offered when the program
// the setup finds may not be changed in place, because the user may not
// write it (or its directory) or because it belongs to a package (a change
// there is flagged by dpkg --verify and lost at the next upgrade).
#pragma once
#include <string>

namespace calvora::setup {

inline constexpr const char* kDpkgInfoDirectory = "/var/lib/dpkg/info";

// Why `path` should not be set up in place; Reason::None when it may be.
struct CopyReason {
  enum Kind { None, Packaged, NotWritable } kind = None;
  std::string package;  // for Packaged: the package's name
};

// The package whose file list (`infoDirectory`/NAME.list, as dpkg keeps
// them) holds `path` (also as its real path); "" when none does.
std::string PackageOf(const std::string& path, const std::string& infoDirectory = kDpkgInfoDirectory);

// Packaged when a package holds `path`, else NotWritable when the user may
// not replace the file (it, or its directory, is not writable), else None.
CopyReason CopyReasonOf(const std::string& path, const std::string& infoDirectory = kDpkgInfoDirectory);

// $HOME/.local/bin; "" without a HOME.
std::string PersonalBinDirectory();

// Copies the program `from` to `dir`/calvora (making `dir` and its parents,
// mode 0755, where missing) through a temporary file renamed into place;
// the copy is executable as the original is. Returns "" or why it failed.
std::string MakePersonalCopy(const std::string& from, const std::string& dir);

// A sentence on what the shell starts as "calvora" with `pathVariable`
// once `copy` (in `dir`) is there: the copy, or why not and what to do.
std::string PathVerdict(const std::string& copy, const std::string& dir, const std::string& pathVariable);

// The text of the question and its parts, for the dialog.
std::string CopyQuestion(const std::string& path, const CopyReason& reason, const std::string& copy,
                         bool copyExists);

}  // namespace calvora::setup
