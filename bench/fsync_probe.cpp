/*
 * Sets up a file for one of four write patterns and then performs that pattern one forced write at
 * a time. Open does the preparation and leaves the descriptor, mode and offset that steer each
 * Step, so it has to succeed first. Nothing is timed here.
 */
#include "bench/fsync_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace calvora::bench {

FsyncProbe::~FsyncProbe() { Close(); }

bool FsyncProbe::Fail(const char* what) {
  error_ = std::string(what) + ": " + std::strerror(errno);
  return false;
}

bool FsyncProbe::Open(const std::string& path, Mode mode) {
  Close();
  mode_ = mode;
  pos_ = 0;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) return Fail("open");
  if (mode == Mode::JournalCycle) {
    if (::pwrite(fd_, data_, 1, 0) != 1) return Fail("pwrite");
    pos_ = 1;
  }
  if (mode == Mode::InPlace || mode == Mode::InPlaceData) {
    // Writing the whole file beforehand means that no later step in place changes its size.
    const std::vector<uint8_t> zeros(kFileSize, 0);
    if (::pwrite(fd_, zeros.data(), zeros.size(), 0) != static_cast<ssize_t>(zeros.size())) {
      return Fail("preallocate");
    }
  }
  // Forced now, so that the first Step does not pay for the setup writes.
  return ::fsync(fd_) == 0 ? true : Fail("fsync");
}

bool FsyncProbe::Step() {
  data_[0] = static_cast<uint8_t>(data_[0] + 1);  // a real change every time
  const auto off = static_cast<off_t>(pos_);
  if (::pwrite(fd_, data_, kWriteSize, off) != static_cast<ssize_t>(kWriteSize)) {
    return Fail("pwrite");
  }
  if (mode_ == Mode::InPlaceData) {
    if (::fdatasync(fd_) != 0) return Fail("fdatasync");
  } else if (::fsync(fd_) != 0) {
    return Fail("fsync");
  }
  switch (mode_) {
    case Mode::InPlace:
    // The offset runs through 256 blocks: after the write at 1044480 it returns to 0.
    case Mode::InPlaceData: pos_ = (pos_ + kBlock) % kFileSize; break;
    case Mode::Append: pos_ += kWriteSize; break;
    // pos_ stays 1 in this mode, as the cut restores the 1-byte file each time.
    case Mode::JournalCycle:
      if (::ftruncate(fd_, 1) != 0) return Fail("ftruncate");
      return ::fsync(fd_) == 0 ? true : Fail("fsync");
  }
  return true;
}

void FsyncProbe::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace calvora::bench
