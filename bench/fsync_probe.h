// The floor of a durable change: how long the disk takes to force one small
// write. Each step writes kWriteSize bytes and forces the file with fsync
// (what the store's commit does). In place, the step overwrites a block of a
// preallocated file, moving on by one block each time; appending, it extends
// the file; a journal cycle appends to a 1-byte file, forces it, cuts it back
// to 1 byte and forces it again (two forced writes a step), as the store's
// journal does within every change.
#pragma once
#include <cstdint>
#include <string>

namespace calvora::bench {

class FsyncProbe {
 public:
  static constexpr uint32_t kWriteSize = 236;
  static constexpr uint32_t kFileSize = 1u << 20;
  static constexpr uint32_t kBlock = 4096;
  // InPlaceData: as InPlace, forced with fdatasync.
  enum class Mode { InPlace, InPlaceData, Append, JournalCycle };

  FsyncProbe() = default;
  ~FsyncProbe();
  FsyncProbe(const FsyncProbe&) = delete;
  FsyncProbe& operator=(const FsyncProbe&) = delete;

  // Creates `path` (preallocated and forced for InPlace, empty for Append).
  bool Open(const std::string& path, Mode mode);
  // One small write and its fsync (a journal cycle: two of each).
  bool Step();
  void Close();
  const std::string& error() const { return error_; }

 private:
  bool Fail(const char* what);

  int fd_ = -1;
  Mode mode_ = Mode::InPlace;
  uint64_t pos_ = 0;
  uint8_t data_[kWriteSize] = {};
  std::string error_;
};

}  // namespace calvora::bench
