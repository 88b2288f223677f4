// What a write costs the setup: the safe rewrite (a whole copy of the planner
// forced to the disk and renamed over it) against its peer, the 581 bytes
// written in place and forced, on files of the planner's sizes; and the
// backward search for the block in a file of each size. Each figure is the
// median of the runs, and the ratio to the peer is printed beside it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "platform/temp_dir.h"
#include "setup/patch_file.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;

double MedianMs(const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[kRuns / 2];
}

// `size` bytes of filler with the identification text at `at`.
void MakeProgram(const std::string& path, size_t size, size_t at) {
  std::vector<uint8_t> bytes(size, 0x90);
  std::copy_n(calvora::ConfigIdentification(), calvora::config_layout::kIdentificationSize,
              bytes.begin() + static_cast<long>(at));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Measure(size_t size) {
  calvora::TempDir dir;
  const std::string path = dir / "calvora";
  const size_t at = size / 3;  // the data section lies between code and debug information
  MakeProgram(path, size, at);
  std::vector<uint8_t> body(calvora::config_layout::kBodySize, 'b');
  calvora::setup::PatchFile file;
  if (!file.Open(path, calvora::setup::StampRule::Leave)) return;
  const double search = MedianMs([&] { file.FindBackward(calvora::ConfigIdentification(), 17, 0); });
  const double safe = MedianMs([&] { file.WriteAt(static_cast<uint32_t>(at + 17), body.data(), 581); });
  const int fd = ::open(path.c_str(), O_WRONLY);
  const double inPlace = MedianMs([&] {
    if (::pwrite(fd, body.data(), body.size(), static_cast<off_t>(at + 17)) > 0) ::fsync(fd);
  });
  ::close(fd);
  std::printf("%6.1f MB  search %8.2f ms   safe rewrite %8.2f ms   in place %7.2f ms   ratio %6.1f\n",
              size / 1e6, search, safe, inPlace, safe / std::max(inPlace, 1e-3));
}

}  // namespace

int main() {
  std::printf("calvset write: safe rewrite against the peer, 581 bytes in place (median of %d)\n", kRuns);
  for (size_t size : {size_t{2} << 20, size_t{8} << 20, size_t{44} << 20}) Measure(size);
  return 0;
}
