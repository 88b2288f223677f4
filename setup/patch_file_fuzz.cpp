// FindBackward over arbitrary file bytes: the first input byte chooses the
// pattern's length and the second the buffer size; the pattern follows, the
// rest is the file. A match is reported exactly when the file holds one, at
// a real occurrence, never crashing.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "setup/patch_file.h"

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/calvset-fuzz-" + std::to_string(::getpid());
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint32_t n = 1 + data[0] % 32;
  const uint32_t buffer = calvora::setup::PatchFile::kMinBufferSize + data[1] % 4 * 512;
  if (size < 2 + n) return 0;
  const std::vector<uint8_t> pattern(data + 2, data + 2 + n);
  const std::vector<uint8_t> file(data + 2 + n, data + size);
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  calvora::setup::PatchFile f(buffer);
  if (!f.Open(FilePath(), calvora::setup::StampRule::Leave)) std::abort();
  const bool found = f.FindBackward(pattern.data(), n, 0);
  const bool present = std::search(file.begin(), file.end(), pattern.begin(), pattern.end()) != file.end();
  if (found != present) std::abort();
  if (found && (f.position() + n > file.size() ||
                !std::equal(pattern.begin(), pattern.end(), file.begin() + f.position()))) {
    std::abort();
  }
  f.Close();
  ::unlink(FilePath().c_str());
  return 0;
}
