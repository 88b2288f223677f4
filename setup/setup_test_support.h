// For the setup's tests: a fake planner executable (filler bytes with a
// configuration block inside) in a temporary directory.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/config_layout.h"
#include "platform/temp_dir.h"

namespace calvora::setup::testing {

// Filler that holds no byte of the identification text's length byte (16).
inline std::vector<uint8_t> Filler(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    uint8_t b = static_cast<uint8_t>(seed >> 16);
    out[i] = b == 16 ? 17 : b;
  }
  return out;
}

// The delivered block: the identification text and the default body.
inline std::vector<uint8_t> DeliveredBlock() {
  const uint8_t* id = ConfigIdentification();
  const ConfigBlock own = Config();
  std::vector<uint8_t> block(own.data(), own.data() + config_layout::kBlockSize);
  std::memcpy(block.data(), id, config_layout::kIdentificationSize);
  return block;
}

// `before` filler bytes, the block, `after` filler bytes.
inline std::vector<uint8_t> FakeProgram(size_t before, size_t after) {
  std::vector<uint8_t> bytes = Filler(before, 7);
  std::vector<uint8_t> block = DeliveredBlock();
  bytes.insert(bytes.end(), block.begin(), block.end());
  std::vector<uint8_t> tail = Filler(after, 11);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode = 0755) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  ::chmod(path.c_str(), mode);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace calvora::setup::testing
