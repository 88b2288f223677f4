/*
 * Converts the table state to and from the 21 header bytes of the data file, using the same
 * offsets both ways; the rest of slot 0 is left to the caller.
 */
#include "store/data_file.h"

#include "platform/bytes.h"

namespace calvora::store {

void EncodeDataHeader(const DataState& s, int key_count, bool modified, uint8_t* out) {
  put_i32le(out + kDataFirstFree, s.first_free);
  put_u32le(out + kDataFreeCount, s.free_count);
  put_u32le(out + kDataSlots, s.slots);
  put_u32le(out + kDataRecordLength, s.record_length);
  put_u32le(out + kDataKeyCount, static_cast<uint32_t>(key_count));
  out[kDataModified] = modified ? 1 : 0;
}

void DecodeDataHeader(const uint8_t* in, DataState& s, int& key_count, bool& modified) {
  s.first_free = get_i32le(in + kDataFirstFree);
  s.free_count = get_u32le(in + kDataFreeCount);
  s.slots = get_u32le(in + kDataSlots);
  s.record_length = get_u32le(in + kDataRecordLength);
  key_count = in[kDataKeyCount];
  modified = in[kDataModified] != 0;
  // These two flags are not stored, so decoding clears whatever an earlier use left.
  s.header_changed = false;
  s.last_reused = false;
}

}  // namespace calvora::store
