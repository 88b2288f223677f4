// Any 598 bytes, as the setup program may leave them in the executable, read
// and listed without reading outside the block; control texts decode and
// re-encode without loss.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/config_listing.h"
#include "config/control_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  std::vector<uint8_t> img(ConfigBlock::kSize, 0);
  std::memcpy(img.data(), data, size < img.size() ? size : img.size());
  ConfigBlock block(img.data());
  const std::string listing = ConfigListing(block);
  if (listing.empty()) __builtin_trap();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = DecodeControl(text);
  if (DecodeControl(EncodeControl(decoded)) != decoded) __builtin_trap();
  return 0;
}
