// CRC-32 (the common reflected polynomial 0xEDB88320, initial and final
// value 0xFFFFFFFF) over the indexes of resource and help files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calvora::tui {

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0);

}  // namespace calvora::tui
