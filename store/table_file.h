// TableFile: one file of a table (data, index, journal, save, message) over
// the DOS file layer. Every step maps a DOS error to the store's codes and
// records it in the status pair; a step returns false on failure.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dos_file.h"

namespace calvora::store {

// Which mapping table a failing step uses.
enum class FileStep : uint8_t { Create, Open, Delete, Rename, Other };

// Maps a DOS error of `step` to a StoreError code (0 stays 0).
uint16_t MapDosError(FileStep step, DosError err);

// Installs the drive-not-ready handler (keeps the previous one) / puts it back.
void InstallCriticalHandler();
void RemoveCriticalHandler();

class TableFile {
 public:
  // Longest path kept; a longer one is refused at create/open (9900).
  static constexpr size_t kMaxPath = 4095;

  void Prepare(std::string path) {
    handle_ = -1;
    unforced_ = true;
    path_ = std::move(path);
  }
  const std::string& path() const { return path_; }
  bool is_open() const { return handle_ >= 0; }
  int handle() const { return handle_; }

  bool Create();
  bool Open(OpenMode mode);
  bool Close();  // no-op when closed
  bool Delete();
  bool RenameTo(const std::string& new_path);
  bool Exists() const;
  bool Size(uint32_t& size);  // OUT: size
  // Transfers are positioned (one call per piece, no seek).
  // Reads exactly count bytes at pos; fewer fails with 10070.
  bool ReadAt(uint32_t pos, void* buf, uint32_t count);
  // Reads up to count bytes. OUT: done.
  bool ReadSomeAt(uint32_t pos, void* buf, uint32_t count, uint32_t& done);
  // Writes exactly count bytes at pos; fewer fails with 10075.
  bool WriteAt(uint32_t pos, const void* buf, uint32_t count);
  bool ZeroFill(uint32_t pos, uint32_t count);
  // Forces what was written to the file since it was opened or last forced.
  // With nothing written since a commit that succeeded, the file is on disk
  // as far as we changed it, and it is not forced again.
  bool Commit();
  // Cuts the file to `length` bytes.
  bool Truncate(uint32_t length);
  bool Lock(bool exclusive, int wait_ms);
  // True when the open file is still the one its path names (not renamed
  // or deleted meanwhile, e.g. while waiting for its lock).
  bool StillAtPath() const;

 private:
  bool Check(FileStep step, DosError err);
  int handle_ = -1;
  // Written (or truncated) since the last commit that succeeded. True after
  // an open: what an earlier holder wrote may not be on disk yet.
  bool unforced_ = true;
  std::string path_;
};

}  // namespace calvora::store
