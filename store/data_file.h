// Data file of a table: slot 0 is the header, slots 1.. hold records of
// RecordLength bytes; slot n begins at n * RecordLength.
//
// Header (slot 0), little-endian:
//   | offset | size | field                                                   |
//   |--------|------|---------------------------------------------------------|
//   |   0    |  4   | first freed record number, signed; -1 when none         |
//   |   4    |  4   | number of freed slots                                   |
//   |   8    |  4   | number of record slots (highest record number taken)    |
//   |  12    |  4   | RecordLength                                            |
//   |  16    |  4   | number of keys (0..100); only the low byte is read back |
//   |  20    |  1   | modified mark: 1 while unjournaled changes may be       |
//   |        |      | missing from the index or header on disk                |
//   |  21    | RL-21| zero                                                    |
// Record slots: bytes 0..3 (the link) are 0 in a record in use; in a freed
// slot they hold the next freed record number, -1 at the end of the chain.
#pragma once
#include <cstdint>

namespace calvora::store {

inline constexpr uint32_t kDataFirstFree = 0;
inline constexpr uint32_t kDataFreeCount = 4;
inline constexpr uint32_t kDataSlots = 8;
inline constexpr uint32_t kDataRecordLength = 12;
inline constexpr uint32_t kDataKeyCount = 16;
inline constexpr uint32_t kDataModified = 20;
inline constexpr uint32_t kDataHeaderSize = 21;
inline constexpr uint32_t kLinkSize = 4;
static_assert(kDataModified + 1 == kDataHeaderSize);

// Key state 0 of an open table: the data file header in memory.
struct DataState {
  int32_t first_free = -1;
  uint32_t free_count = 0;
  uint32_t slots = 0;
  uint32_t record_length = 0;
  bool header_changed = false;
  bool last_reused = false;
};

// Encodes the 21 header bytes (modified mark as given).
void EncodeDataHeader(const DataState& s, int key_count, bool modified, uint8_t* out);
// Decodes them. OUT: s, key_count (low byte of field 16), modified.
void DecodeDataHeader(const uint8_t* in, DataState& s, int& key_count, bool& modified);

}  // namespace calvora::store
