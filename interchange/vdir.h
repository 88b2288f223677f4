// A vdir collection: a directory holding one item a file (`*.ics` or
// `*.vcf`), as vdirsyncer, khal and khard keep it. Files whose names begin
// with '.' are not items (vdirsyncer's and our temporary files are hidden).
//
// Writes are whole-file and never leave a partial item: a new text goes to a
// hidden temporary file in the same directory, is forced to the disk, and is
// renamed over the item's file; a batch of writes forces the directory once
// after its renames.
// A temporary file of ours left by a crash (".calvdb-*.tmp") is removed by
// the next CleanTemporaryFiles.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace calvora::interchange {

struct VdirFile {
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t inode = 0;
  friend bool operator==(const VdirFile&, const VdirFile&) = default;
};

class Vdir {
 public:
  // `dir` must exist; `extension` is ".ics" or ".vcf".
  Vdir(std::string dir, std::string extension);

  const std::string& dir() const { return dir_; }
  const std::string& extension() const { return extension_; }
  std::string PathOf(std::string_view name) const { return dir_ + "/" + std::string(name); }

  // Every item file by name. OUT: files, why (false when the directory cannot
  // be read).
  bool List(std::map<std::string, VdirFile>& files, std::string& why) const;
  // The file's size, time and inode now; false when it is gone.
  bool Stat(std::string_view name, VdirFile& out) const;
  // The whole file, at most kMaxItemBytes. OUT: text, why.
  bool Read(std::string_view name, std::string& text, std::string& why) const;

  // A file name for an item of `uid` that no file of `taken` has: the UID
  // with every character outside [A-Za-z0-9_.+-] as '_', cut to 200 bytes,
  // then the extension ("-2", "-3" ... before it when taken).
  std::string NameFor(std::string_view uid, const std::map<std::string, VdirFile>& taken) const;

  // Writes each (name, text) as described above; stops at the first failure
  // and returns false with `why` (the files renamed before it stay written).
  // OUT: written (the names done, in order), why.
  struct Write {
    std::string name;
    std::string text;
  };
  bool WriteAll(const std::vector<Write>& writes, std::vector<std::string>& written, std::string& why) const;
  // Removes an item file; a file already gone is no fault. OUT: why.
  bool Remove(std::string_view name, std::string& why) const;
  // Removes temporary files a cut run of ours left.
  void CleanTemporaryFiles() const;

  static constexpr size_t kMaxItemBytes = size_t{16} << 20;

 private:
  std::string TempName(std::string_view name) const;

  std::string dir_;
  std::string extension_;
};

}  // namespace calvora::interchange
